// The rendering mode on this machine's real EGL: the names of software rasterisers, the
// override in both directions, and a machine where no GL driver loads at all.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/linux/gl_probe.hpp"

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
TEST(GlProbeDeathTest, NoUsableGlMeansNoCompositing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("TARNWICK_COMPOSITING");
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        const RenderingMode mode = choose_rendering_mode();
        std::exit(!mode.compositing && mode.reason == "no usable GL" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Mesa's llvmpipe, chosen even where a GPU exists.
TEST(GlProbeDeathTest, MesaSoftwareGlMeansNoCompositing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("TARNWICK_COMPOSITING");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const RenderingMode mode = choose_rendering_mode();
        std::exit(!mode.compositing && is_software_renderer(mode.reason) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarnwick::platform
