// The rendering mode on this machine's real EGL: the names of software rasterisers, the
// override in both directions, and a machine where no GL driver loads at all.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gl_probe.hpp"

namespace tarnwick::platform {
namespace {

TEST(GlProbe, TellsSoftwareRasterisersFromHardware) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
}

TEST(GlProbe, TheOverrideDecidesWithoutAskingGl) {
  setenv("TARNWICK_COMPOSITING", "on", 1);
  EXPECT_TRUE(choose_rendering_mode().compositing);
  setenv("TARNWICK_COMPOSITING", "off", 1);
  EXPECT_FALSE(choose_rendering_mode().compositing);
  unsetenv("TARNWICK_COMPOSITING");
}

// A fresh process each: the GL dispatch library reads its driver list once, at first use.
TEST(GlProbeDeathTest, NoHardwareGlMeansNoCompositing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    const char* variable;
    const char* value;
    bool (*reason_fits)(const std::string& reason);
  } cases[] = {
      {"no usable GL", "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json",
       [](const std::string& reason) { return reason == "no usable GL"; }},
      // Mesa's llvmpipe, chosen even where a GPU exists.
      {"Mesa's software GL", "LIBGL_ALWAYS_SOFTWARE", "1",
       [](const std::string& reason) { return is_software_renderer(reason); }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          unsetenv("TARNWICK_COMPOSITING");
          setenv(c.variable, c.value, 1);
          const RenderingMode mode = choose_rendering_mode();
          std::exit(!mode.compositing && c.reason_fits(mode.reason) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.name;
  }
}

}  // namespace
}  // namespace tarnwick::platform
