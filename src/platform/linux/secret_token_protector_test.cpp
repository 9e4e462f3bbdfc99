// Token protection against a real Secret Service: a private D-Bus session with
// gnome-keyring's secrets component, unlocked, in a temporary home.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/testing/process_harness.hpp"
#include "platform/token_protector.hpp"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;
constexpr const char* kApp = "com.ostrelyn.launcher";

bool secrets_answer() {
  return std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                     "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
                     "| grep -q 'boolean true'") == 0;
}

class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.apply_to_this_process();
    bus_address = "unix:path=" + (home.root() / "session-bus").string();
    bus = std::make_unique<tarnwick::testing::Child>(
        "/usr/bin/dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--address=" + bus_address},
        home.environment());
    ASSERT_TRUE(bus->started());
    ASSERT_TRUE(tarnwick::testing::eventually([&] { return fs::exists(home.root() / "session-bus"); }));
    use_bus(true);
    // The keyring ends with the bus it serves.
    ASSERT_EQ(std::system("printf test-password | gnome-keyring-daemon --unlock --components=secrets --daemonize "
                          ">/dev/null 2>&1"),
              0);
    ASSERT_TRUE(tarnwick::testing::eventually(secrets_answer));
  }

  void use_bus(bool on) { ::setenv("DBUS_SESSION_BUS_ADDRESS", on ? bus_address.c_str() : "", 1); }
  fs::path key_file() const { return home.data() / kApp / "token.key"; }

  tarnwick::testing::TempHome home;
  std::string bus_address;
  std::unique_ptr<tarnwick::testing::Child> bus;
};

// One scenario in one test: a process keeps its first session-bus connection, as the
// launcher does for its whole life.
TEST_F(SecretServiceTest, KeepsTheKeyInTheKeyringAndAdoptsAnEarlierKeyFile) {
  // Before any keyring answered: the key file.
  use_bus(false);
  auto early = make_token_protector(kApp)->protect("bearer-early");
  ASSERT_TRUE(early.has_value());
  ASSERT_TRUE(fs::exists(key_file()));

  // The keyring answers: it takes over that key, so the earlier token still opens, also
  // once the key file is gone.
  use_bus(true);
  auto protector = make_token_protector(kApp);
  EXPECT_EQ(protector->recover(*early), "bearer-early");
  auto sealed = protector->protect("bearer-late");
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->find("bearer-late"), std::string::npos);
  fs::remove(key_file());
  auto next_start = make_token_protector(kApp);
  EXPECT_EQ(next_start->recover(*early), "bearer-early");
  EXPECT_EQ(next_start->recover(*sealed), "bearer-late");
  EXPECT_FALSE(fs::exists(key_file())) << "no key file while the keyring holds the key";

  // Where neither the keyring nor that key file is there, the tokens stay closed.
  use_bus(false);
  EXPECT_EQ(make_token_protector(kApp)->recover(*sealed), std::nullopt);
}

TEST(KeyFile, IsPrivateToTheUserAndTamperingIsDetected) {
  tarnwick::testing::TempHome home;
  home.apply_to_this_process();
  auto protector = make_token_protector(kApp);
  auto sealed = protector->protect("bearer-3");
  ASSERT_TRUE(sealed.has_value());
  auto key = home.data() / kApp / "token.key";
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  for (std::size_t i = 0; i < sealed->size(); i += 7) {
    std::string damaged = *sealed;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_EQ(protector->recover(damaged), std::nullopt) << "byte " << i;
  }
  EXPECT_EQ(protector->recover(sealed->substr(0, sealed->size() - 1)), std::nullopt);
  EXPECT_EQ(protector->recover(*sealed), "bearer-3");
}

}  // namespace
}  // namespace tarnwick::platform
