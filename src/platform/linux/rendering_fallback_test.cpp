// The rendering fallback's decisions: which output lines are the web view's graphics failing,
// what the state file may hold, and whose value wins at start.

#include "platform/rendering_fallback.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/map_environment.hpp"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named by process id and test name, so that parallel runs do not
// share files. It is cleared before the test too, in case an earlier run with the same id left one
// behind.
class RenderingFallbackFile : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("tarnwick-rendering-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  MapEnvironment env(std::map<std::string, std::string> more = {}) const {
    // emplace keeps an existing key, so a state folder passed in by a test would win over this
    // one.
    more.emplace("XDG_STATE_HOME", root_.string());
    return MapEnvironment(std::move(more));
  }
  // The middle folder must match the app id that the tests pass, "com.test.app".
  fs::path file() const { return root_ / "com.test.app" / "rendering-fallback"; }
  void write(const std::string& text) const {
    fs::create_directories(file().parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the caller reads it.
    std::ofstream(file()) << text;
  }
  fs::path root_;
};

// Each expected text starts at the message itself, which checks that the time stamp in front is
// dropped.
TEST(RenderingFallback, TellsTheWebViewsGraphicsFailuresFromOtherLines) {
  const struct {
    const char* line;
    std::optional<std::string_view> failure;
  } cases[] = {
      // The web process's own words, as the log stamps them.
      {"18:31:40.320 ! Could not create default EGL display: EGL_BAD_PARAMETER. Aborting...",
       "Could not create default EGL display: EGL_BAD_PARAMETER. Aborting..."},
      {"Could not create default EGL display: EGL_NOT_INITIALIZED. Aborting...",
       "Could not create default EGL display: EGL_NOT_INITIALIZED. Aborting..."},
      {"AcceleratedSurfaceDMABuf was unable to construct a complete framebuffer",
       "AcceleratedSurfaceDMABuf was unable to construct a complete framebuffer"},
      // The launcher quoting one in its own lines must not start it again.
      {"18:31:40.410 ! tarnwick: rendering with WEBKIT_DISABLE_DMABUF_RENDERER=1 (the web view's "
       "graphics failed: Could not create default EGL display: EGL_BAD_PARAMETER. Aborting...)",
       std::nullopt},
      {"tarnwick: rendering without compositing (no usable GL)", std::nullopt},
      {"WebKit wasn't able to find a WebVTT encoder.", std::nullopt},
      {"libEGL warning: MESA-LOADER: failed to open swrast", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(graphics_failure(c.line), c.failure) << c.line;
}

TEST_F(RenderingFallbackFile, TheChoiceIsKeptWithItsReasonInTheLaunchersRenderingFallbackFile) {
  ASSERT_EQ(rendering_fallback_file("com.test.app", env()), file());
  // With no variables at all there is no state folder, and so no path.
  EXPECT_EQ(rendering_fallback_file("com.test.app", MapEnvironment({})), std::nullopt);

  EXPECT_EQ(read_rendering_fallback(file()), std::nullopt);
  // The line break shows that the reason is flattened: written raw, it would be read back as just
  // "Could not create".
  ASSERT_TRUE(remember_rendering_fallback(file(), "Could not create\ndefault EGL display"));
  const auto remembered = read_rendering_fallback(file());
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->reason, "Could not create default EGL display");
  // The time itself varies, so only its length is compared: 20 characters.
  EXPECT_EQ(remembered->chosen_at.size(), std::string("2027-01-01T18:30:00Z").size());
  EXPECT_EQ((fs::status(file()).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RenderingFallbackFile, OnlyTheOneChoiceInTheFileEverReachesTheEnvironment) {
  // The first line is compared whole, so another value, another variable and even a leading space
  // are all refused.
  for (const char* text :
       {"", "WEBKIT_DISABLE_DMABUF_RENDERER=0\n", "LD_PRELOAD=/tmp/evil.so\n",
        "WEBKIT_DISABLE_COMPOSITING_MODE=1\n", " WEBKIT_DISABLE_DMABUF_RENDERER=1\n"}) {
    write(text);
    EXPECT_EQ(read_rendering_fallback(file()), std::nullopt) << text;
  }
  // The time and the reason may be missing; the choice line alone is enough.
  write("WEBKIT_DISABLE_DMABUF_RENDERER=1\n");
  EXPECT_TRUE(read_rendering_fallback(file()));
}

// At start the remembered choice goes into the process's own environment: a child each.
TEST_F(RenderingFallbackFile, AtStartTheRememberedChoiceAppliesUnlessTheUserSetTheirOwn) {
  // In this style each child starts the test binary again and runs this test from its beginning up
  // to its own EXPECT_EXIT. The child has another process id and so another folder, which SetUp
  // and the lines before the check fill for it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // This runs in each child as well, and that is how the child's own folder gets its file.
  ASSERT_TRUE(remember_rendering_fallback(file(), "Could not create default EGL display"));
  const struct {
    const char* name;
    std::map<std::string, std::string> user;
    const char* expected;
  } cases[] = {
      {"nothing set: the remembered fallback", {}, "1"},
      {"the user's own 0 wins", {{kFallbackVariable, "0"}}, "0"},
      {"the user's 1 is the same choice", {{kFallbackVariable, "1"}}, "1"},
  };
  for (const auto& c : cases) {
    // The child's verdict travels as its exit code, 0 for a match. The user's values go into both
    // the real environment and the map, because the function reads through the map but sets the
    // real one. A note is expected in all three cases, also when the user's "0" wins.
    EXPECT_EXIT(
        {
          ::unsetenv(kFallbackVariable);
          for (const auto& [name, value] : c.user) ::setenv(name.c_str(), value.c_str(), 1);
          const auto note = apply_remembered_rendering_fallback("com.test.app", env(c.user));
          const char* now = std::getenv(kFallbackVariable);
          std::exit(note && now && std::string(now) == c.expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.name;
  }
  // The child for the last check passes this line too, so the file is gone from its own folder as
  // well.
  fs::remove(file());
  EXPECT_EXIT(
      {
        ::unsetenv(kFallbackVariable);
        const auto note = apply_remembered_rendering_fallback("com.test.app", env());
        std::exit(!note && !std::getenv(kFallbackVariable) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "")
      << "no file: nothing changes";
}

}  // namespace
}  // namespace tarnwick::platform
