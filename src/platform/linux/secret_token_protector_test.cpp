// Token protection against a real Secret Service: a private D-Bus session with
// gnome-keyring's secrets component in a temporary home, watched by dbus-monitor.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>

#include "platform/token_protector.hpp"
#include "testing/child_process.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_home.hpp"
#include "testing/text_files.hpp"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;
constexpr const char* kApp = "com.ostrelyn.launcher";

bool secrets_answer() {
  return std::system(
             "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
             "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
             "| grep -q 'boolean true'") == 0;
}

// A private session bus with gnome-keyring's secrets component in a temporary home:
// unlocked (a desktop whose login keyring is open), or started without a password, which
// leaves it without a default keyring, so storing a secret there needs the system's
// "Choose password for new keyring" prompt.
class SecretServiceTest : public ::testing::Test {
 protected:
  // The bus and the monitor with the home's variables, their chatter on the test's output.
  tarnwick::testing::ChildOptions inherited_output() const {
    return {.environment = home.environment(), .output = tarnwick::testing::ChildOutput::inherited};
  }
  void SetUp() override { home.apply_to_this_process(); }

  void start_keyring(bool unlocked) {
    bus_address = "unix:path=" + (home.root() / "session-bus").string();
    bus = std::make_unique<tarnwick::testing::Child>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                 "--address=" + bus_address},
        inherited_output());
    ASSERT_TRUE(bus->started());
    ASSERT_TRUE(
        tarnwick::testing::eventually([&] { return fs::exists(home.root() / "session-bus"); }));
    use_bus(true);
    // Everything said to the Secret Service on this bus, for the checks below.
    monitor = std::make_unique<tarnwick::testing::Child>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec stdbuf -oL dbus-monitor --address '" + bus_address +
                                     "' \"destination='org.freedesktop.secrets'\" > '" +
                                     calls_file().string() + "'"},
        inherited_output());
    ASSERT_TRUE(tarnwick::testing::eventually([&] { return fs::exists(calls_file()); }));
    // The keyring ends with the bus it serves.
    const std::string start = unlocked
                                  ? "printf test-password | gnome-keyring-daemon --unlock "
                                    "--components=secrets --daemonize"
                                  : "gnome-keyring-daemon --start --components=secrets --daemonize";
    ASSERT_EQ(std::system((start + " >/dev/null 2>&1").c_str()), 0);
    ASSERT_TRUE(tarnwick::testing::eventually(secrets_answer));
  }

  void use_bus(bool on) { ::setenv("DBUS_SESSION_BUS_ADDRESS", on ? bus_address.c_str() : "", 1); }
  fs::path key_file() const { return home.data() / kApp / "token.key"; }
  // The keyring process that serves this bus's Secret Service.
  pid_t keyring_pid() const {
    const std::string owner = tarnwick::testing::command_output(
        "gdbus call --address '" + bus_address +
        "' --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets");
    // "(uint32 4242,)"
    const auto type = owner.find("uint32 ");
    if (type == std::string::npos) return 0;
    return static_cast<pid_t>(std::stol(owner.substr(type + 7)));
  }
  fs::path calls_file() const { return home.root() / "secret-service-calls.txt"; }
  // The Secret Service's methods called on the bus so far, by name. A ping of our own goes
  // last, and once the monitor has seen it, it has seen everything before it.
  std::size_t calls(const std::string& member) {
    const std::string ping =
        "gdbus call --address '" + bus_address +
        "' --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
        "--method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1";
    EXPECT_EQ(std::system(ping.c_str()), 0);
    ++pings;
    EXPECT_TRUE(tarnwick::testing::eventually([&] { return count("Ping") >= pings; }));
    return count(member);
  }
  std::size_t count(const std::string& member) const {
    std::istringstream text(tarnwick::testing::read_text(calls_file()));
    std::size_t n = 0;
    const std::string tail = "member=" + member;
    for (std::string line; std::getline(text, line);) {
      n += line.size() >= tail.size() &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0
               ? 1
               : 0;
    }
    return n;
  }

  tarnwick::testing::TempHome home;
  std::string bus_address;
  std::unique_ptr<tarnwick::testing::Child> bus;
  std::unique_ptr<tarnwick::testing::Child> monitor;
  std::size_t pings = 0;
};

// One scenario per test: a process keeps its first session-bus connection, as the launcher
// does for its whole life.
TEST_F(SecretServiceTest, AnOpenKeyringKeepsTheKeyAndAKeyFileStaysTheKeyOnceMade) {
  // Before any keyring answered: the key file, which then stays the key.
  use_bus(false);
  auto early = make_token_protector(kApp)->protect("bearer-early");
  ASSERT_TRUE(early.has_value());
  ASSERT_TRUE(fs::exists(key_file()));
  start_keyring(/*unlocked=*/true);
  EXPECT_EQ(make_token_protector(kApp)->recover(*early), "bearer-early");
  EXPECT_EQ(calls("OpenSession"), 0u)
      << "the keyring was asked although the key file holds the key";

  // Without a key file, an open keyring takes a new key, and no key file is written.
  fs::remove(key_file());
  auto sealed = make_token_protector(kApp)->protect("bearer-late");
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->find("bearer-late"), std::string::npos);
  EXPECT_FALSE(fs::exists(key_file())) << "no key file while the keyring holds the key";
  EXPECT_EQ(make_token_protector(kApp)->recover(*sealed), "bearer-late");

  // Where neither the keyring nor a key file is there, the token stays closed.
  use_bus(false);
  EXPECT_EQ(make_token_protector(kApp)->recover(*sealed), std::nullopt);
}

TEST_F(SecretServiceTest, AKeyringThatWouldPromptIsNeverMadeToAndTheKeyFileIsRemembered) {
  start_keyring(/*unlocked=*/false);
  // This keyring prompts: it can make its default keyring only through the system's "Choose
  // password for new keyring" prompt, which nobody here would ever answer.
  const std::string created = tarnwick::testing::command_output(
      "gdbus call --address '" + bus_address +
      "' --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
      "--method org.freedesktop.Secret.Service.CreateCollection "
      "\"{'org.freedesktop.Secret.Collection.Label': <'Login'>}\" default");
  ASSERT_NE(created.find("/org/freedesktop/secrets/prompt/"), std::string::npos) << created;
  const std::size_t before = calls("CreateCollection") + calls("Unlock") + calls("Prompt");

  auto sealed = make_token_protector(kApp)->protect("bearer-prompted");
  ASSERT_TRUE(sealed.has_value());
  EXPECT_TRUE(fs::exists(key_file())) << "the key went to the key file";
  EXPECT_EQ(calls("CreateCollection") + calls("Unlock") + calls("Prompt"), before)
      << "the launcher made the keyring prompt";

  // The next start finds the key file and does not ask the keyring at all.
  const std::size_t sessions = calls("OpenSession");
  EXPECT_EQ(make_token_protector(kApp)->recover(*sealed), "bearer-prompted");
  EXPECT_EQ(calls("OpenSession"), sessions);
}

TEST_F(SecretServiceTest, AKeyringThatAnswersLateStillOpensWhatItsKeySealedAndNoKeyReplacesIt) {
  start_keyring(/*unlocked=*/true);
  // The unlocked keyring names its default collection a moment after it answers.
  ASSERT_TRUE(tarnwick::testing::eventually([&] {
    return tarnwick::testing::command_output(
               "gdbus call --address '" + bus_address +
               "' --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
               "--method org.freedesktop.Secret.Service.ReadAlias default")
               .find("/collection/") != std::string::npos;
  }));
  auto sealed = make_token_protector(kApp)->protect("bearer-remembered");
  ASSERT_TRUE(sealed.has_value());
  ASSERT_FALSE(fs::exists(key_file()));

  // A later start whose keyring answers only after the bound a first seal waits for (1 s):
  // stopped, then let go on once that bound has passed.
  const pid_t keyring = keyring_pid();
  ASSERT_GT(keyring, 0);
  ASSERT_EQ(::kill(keyring, SIGSTOP), 0);
  auto opening =
      std::async(std::launch::async, [&] { return make_token_protector(kApp)->recover(*sealed); });
  const bool waited =
      opening.wait_for(std::chrono::milliseconds(1500)) == std::future_status::timeout;
  ASSERT_EQ(::kill(keyring, SIGCONT), 0);
  EXPECT_TRUE(waited) << "opening gave up on the keyring before it answered";
  EXPECT_EQ(opening.get(), "bearer-remembered");
  EXPECT_FALSE(fs::exists(key_file())) << "a key file was made in place of the keyring's key";

  // Nothing else holds the key now either: the next start opens the token from the keyring.
  EXPECT_EQ(make_token_protector(kApp)->recover(*sealed), "bearer-remembered");
}

TEST(KeyFile, IsPrivateToTheUserAndTamperingIsDetected) {
  tarnwick::testing::TempHome home;
  home.apply_to_this_process();
  auto protector = make_token_protector(kApp);
  auto sealed = protector->protect("bearer-3");
  ASSERT_TRUE(sealed.has_value());
  auto key = home.data() / kApp / "token.key";
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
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
