// The settings store as the Windows launcher uses it: the session token goes through DPAPI
// and never reaches settings.json in clear.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/token_protector.hpp"
#include "settings/settings_store.hpp"

namespace tarnwick::settings {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SettingsWithDpapi, TokenRoundTripsAndTheFileNeverHoldsItInClear) {
  std::random_device random;
  const fs::path root =
      fs::temp_directory_path() / ("tarnwick-settings-" + std::to_string(random()));
  const fs::path file = root / "com.ostrelyn.launcher" / "settings.json";
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.remembered-session.sig";
  std::shared_ptr<platform::TokenProtector> dpapi =
      platform::make_token_protector("com.ostrelyn.launcher");

  {
    auto opened = SettingsStore::open(file, dpapi);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE((*opened)->set("authToken", token));
    EXPECT_TRUE((*opened)->set("gamePath", "D:\\Games\\Steam\\steamapps\\common\\nanos-world"));
  }
  const std::string written = contents(file);
  EXPECT_EQ(written.find(token), std::string::npos) << written;
  EXPECT_NE(written.find(kProtectedMarker), std::string::npos);
  EXPECT_NE(written.find("nanos-world"), std::string::npos) << "other keys stay readable";

  auto reopened = SettingsStore::open(file, dpapi);
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ((*reopened)->get("authToken"), Json(token));

  // Protected for another application (as for another user): reads as signed out.
  auto elsewhere = SettingsStore::open(file, platform::make_token_protector("someone.else"));
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ((*elsewhere)->get("authToken"), std::nullopt);

  // A token left in clear by an older version is still read, and protected at the next write.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "{\"authToken\":\"" << token << "\"}";
  auto old = SettingsStore::open(file, dpapi);
  ASSERT_TRUE(old);
  EXPECT_EQ((*old)->get("authToken"), Json(token));
  EXPECT_TRUE((*old)->set("rulesRead", true));
  EXPECT_EQ(contents(file).find(token), std::string::npos);
  fs::remove_all(root);
}

}  // namespace
}  // namespace tarnwick::settings
