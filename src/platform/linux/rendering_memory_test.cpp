// The remembered rendering mode: the file in the launcher's cache folder, which starts go without
// the GL machinery, and that none of it reaches the programs the launcher starts.

#include "platform/rendering_memory.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "fresh_start_report.hpp"
#include "platform/processes.hpp"
#include "platform/process_restart.hpp"
#include "platform/rendering_fallback.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_home.hpp"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kApp[] = "com.test.app";

std::string text_of(const fs::path& file) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// Each test in a home of its own, with none of the variables the memory decides about.
class RenderingMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.apply_to_this_process();
    for (const char* name : {"TARNWICK_COMPOSITING", kFallbackVariable, kToolkitGlVariable})
      ::unsetenv(name);
  }
  fs::path file() const { return home_.cache() / kApp / "rendering-mode"; }
  void write(const std::string& text) const {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  tarnwick::testing::TempHome home_;
};

TEST_F(RenderingMemory, KeepsTheProbesAnswerInTheLaunchersCacheFolder) {
  ASSERT_EQ(rendering_mode_file(kApp, system_environment()), file());
  EXPECT_EQ(read_rendering_mode(file()), std::nullopt);
  for (const RenderingMode& mode : {RenderingMode{false, "llvmpipe (LLVM 15.0.6, 256 bits)"},
                                    RenderingMode{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
                                    RenderingMode{false, "no usable GL"}}) {
    ASSERT_TRUE(remember_rendering_mode(file(), mode));
    const auto remembered = read_rendering_mode(file());
    ASSERT_TRUE(remembered) << mode.reason;
    EXPECT_EQ(remembered->compositing, mode.compositing) << mode.reason;
    EXPECT_EQ(remembered->reason, mode.reason);
  }
  EXPECT_EQ((fs::status(file()).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
  // A driver's name is one line in the file, whatever the driver said.
  ASSERT_TRUE(remember_rendering_mode(file(), {false, "odd\ndriver"}));
  EXPECT_EQ(text_of(file()), "without compositing\nrenderer odd driver\n");
}

TEST_F(RenderingMemory, ADamagedFileIsNoMemory) {
  for (const char* text : {"", "\n", "without compositing maybe\n", " without compositing\n",
                           "Without Compositing\n", "WEBKIT_DISABLE_DMABUF_RENDERER=1\n",
                           "renderer llvmpipe\nwithout compositing\n", "\x01\x02\x03"}) {
    write(text);
    EXPECT_EQ(read_rendering_mode(file()), std::nullopt) << text;
  }
  write("without compositing\n");
  EXPECT_TRUE(read_rendering_mode(file()));
}

// What a start puts into its own environment before the toolkit starts: a child each, as the
// launcher's own variables are the process's.
TEST_F(RenderingMemory, OnlyAStartWithoutCompositingGoesWithoutGl) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string kUnset = "(unset)";
  const struct {
    const char* name;
    const char* remembered;  // the file's text; nullptr: no file
    std::map<std::string, std::string> user;
    std::string renderer_variable;  // WEBKIT_DISABLE_DMABUF_RENDERER afterwards
    std::string toolkit_gl;         // GDK_GL afterwards
  } cases[] = {
      {"first start", nullptr, {}, kUnset, kUnset},
      {"remembered with compositing", "with compositing\n", {}, kUnset, kUnset},
      {"remembered without", "without compositing\n", {}, "1", "disable"},
      {"damaged file", "without\n", {}, kUnset, kUnset},
      {"the user's own renderer choice wins",
       "without compositing\n",
       {{kFallbackVariable, "0"}},
       "0",
       "disable"},
      {"the user's own GDK_GL wins", "without compositing\n", {{"GDK_GL", "gles"}}, "1", "gles"},
      {"forced on", "without compositing\n", {{"TARNWICK_COMPOSITING", "on"}}, kUnset, kUnset},
      {"forced off", nullptr, {{"TARNWICK_COMPOSITING", "off"}}, "1", "disable"},
  };
  for (const auto& c : cases) {
    fs::remove(file());
    if (c.remembered) write(c.remembered);
    EXPECT_EXIT(
        {
          for (const auto& [name, value] : c.user) ::setenv(name.c_str(), value.c_str(), 1);
          prepare_rendering(kApp, system_environment());
          const auto now = [&](const char* name) {
            const char* value = std::getenv(name);
            return value ? std::string(value) : kUnset;
          };
          std::exit(now(kFallbackVariable) == c.renderer_variable &&
                            now(kToolkitGlVariable) == c.toolkit_gl
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
  }
}

TEST_F(RenderingMemory, TheWindowTakesTheRememberedModeAndTheProbeUpdatesTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write("without compositing\nrenderer the last start's GPU\n");
  EXPECT_EXIT(
      {
        prepare_rendering(kApp, system_environment());
        start_rendering_mode_probe();
        const RenderingMode mode = window_rendering_mode();
        const bool at_once = !mode.compositing &&
                             mode.reason.starts_with("the last start's GPU, remembered in ") &&
                             mode.reason.find(file().string()) != std::string::npos;
        // This machine's own answer replaces the last start's.
        const bool updated = tarnwick::testing::eventually([&] {
          const auto remembered = read_rendering_mode(file());
          return remembered && remembered->reason != "the last start's GPU";
        });
        std::exit(at_once && updated ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // No memory: the probe's answer, waited for, and kept.
  fs::remove(file());
  EXPECT_EXIT(
      {
        prepare_rendering(kApp, system_environment());
        start_rendering_mode_probe();
        const RenderingMode mode = window_rendering_mode();
        std::exit(tarnwick::testing::eventually([&] {
          const auto remembered = read_rendering_mode(file());
          return remembered && remembered->compositing == mode.compositing &&
                 remembered->reason == mode.reason;
        })
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Writes the variables the memory decides about as this process got them: run by the tests
// below, in the game's place or as the launcher's fresh start.
std::string seen_variables_command() {
  return "printf '%s %s' \"${WEBKIT_DISABLE_DMABUF_RENDERER-unset}\" \"${GDK_GL-unset}\" > \"$1\"";
}

// In a child of its own: the launcher's own variables are the process's.
int in_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(RenderingMemory, TheGameStartsWithoutTheLaunchersOwnRenderingVariables) {
  write("without compositing\n");
  const fs::path seen = home_.root() / "seen";
  const auto game = [&](const fs::path& out) {
    return system_processes().run_hidden("sh",
                                         {"-c", seen_variables_command(), "sh", out.string()});
  };
  // The launcher and its web view's processes keep both; the game gets neither.
  EXPECT_EQ(in_child([&] {
              prepare_rendering(kApp, system_environment());
              const char* toolkit_gl = std::getenv(kToolkitGlVariable);
              return game(seen) && std::getenv(kFallbackVariable) && toolkit_gl &&
                             std::string(toolkit_gl) == kToolkitGlDisabled
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(text_of(seen), "unset unset");
  // The user's own value is theirs to pass on.
  EXPECT_EQ(in_child([&] {
              ::setenv(kFallbackVariable, "1", 1);
              prepare_rendering(kApp, system_environment());
              return game(seen) ? 0 : 1;
            }),
            0);
  EXPECT_EQ(text_of(seen), "1 unset");
}

TEST_F(RenderingMemory, AFreshStartDecidesItsRenderingVariablesAgain) {
  write("without compositing\n");
  const auto report = fresh_start::report([] { prepare_rendering(kApp, system_environment()); },
                                          std::string(kFallbackVariable) + "," + kToolkitGlVariable,
                                          (home_.root() / "seen").string());
  EXPECT_EQ(report, "unset unset");
}

}  // namespace
}  // namespace tarnwick::platform
