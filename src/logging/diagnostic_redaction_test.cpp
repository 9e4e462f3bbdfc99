/*
 * Runs redact_personal over a table of texts, each with the facts known about the user and the
 * exact output expected. Every row passes through all the rules, so the table also guards their
 * order: secrets, e-mail addresses, the known home, other homes, then the user name. Rows whose
 * text must come back unchanged guard against replacing too much.
 */
#include "logging/diagnostic_redaction.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// One row of the table; an empty who stands for a user about whom nothing is known.
struct Case {
  const char* what;
  PersonalFacts who;
  std::string text;
  std::string expected;
};

const PersonalFacts kLinuxAline{"/home/aline", "aline"};
// The backslashes select the Windows form of the home pattern, which ignores case and takes either
// slash, so "c:/users/aline" matches too.
const PersonalFacts kWindowsAline{R"(C:\Users\Aline)", "Aline"};
// Five characters, so the home is long enough to be replaced; homes of three or fewer are left
// alone.
const PersonalFacts kRoot{"/root", "root"};

// "/home/alinette/x" does not match the home "/home/aline", which must be followed by a separator
// or the end, so the general rule for /home turns it into "/home/[user]/x". With the name "al",
// under three letters, the name rule is skipped and "al dente" stays, while "/home/al" still
// becomes "~".
TEST(DiagnosticRedaction, TakesOutSecretsAddressesNamesAndHomes) {
  const Case cases[] = {
      {"a bearer token", kLinuxAline, "Authorization: Bearer abc.def-123",
       "Authorization: [redacted]"},
      {"a token field in JSON", kLinuxAline, R"({"authToken":"s3cr3t","x":1})",
       R"({"authToken":"[redacted]","x":1})"},
      {"a token in a query", kLinuxAline, "GET /queue/stream?token=q-42&slot=3",
       "GET /queue/stream?token=[redacted]&slot=3"},
      {"a bare JSON Web Token", kLinuxAline, "kept eyJhbGciOi.eyJzdWIiOjF9.c2ln here",
       "kept [redacted] here"},
      {"secrets on two lines", kLinuxAline, "token=a\nBearer b",
       "token=[redacted]\nBearer [redacted]"},
      {"an e-mail address", kLinuxAline, "signed in as aline.dupont+rp@tarnwick.test.",
       "signed in as [e-mail]."},
      {"the Linux home", kLinuxAline, "game in /home/aline/Games/Nanos World",
       "game in ~/Games/Nanos World"},
      {"the Linux home alone, quoted", kLinuxAline, R"(cwd "/home/aline")", R"(cwd "~")"},
      {"a longer name sharing the home's start", kLinuxAline, "/home/alinette/x", "/home/[user]/x"},
      {"another user's Linux home", kLinuxAline, "/home/bob/.config/x", "/home/[user]/.config/x"},
      {"the Windows home, any case and slash", kWindowsAline,
       R"(C:\Users\Aline\AppData\Local\Tarnwick\logs and c:/users/aline/Desktop)",
       R"(~\AppData\Local\Tarnwick\logs and ~/Desktop)"},
      {"another user's Windows home", kWindowsAline, R"(D:\Users\Bob\Games)",
       R"(D:\Users\[user]\Games)"},
      {"a Windows path without the user's name", kWindowsAline,
       R"(C:\Program Files\Tarnwick\tarnwick.exe)", R"(C:\Program Files\Tarnwick\tarnwick.exe)"},
      {"a Linux path without the user's name", kLinuxAline, "/usr/lib/x86_64-linux-gnu/libEGL.so",
       "/usr/lib/x86_64-linux-gnu/libEGL.so"},
      {"root's home", kRoot, "XDG_STATE_HOME=/root/.local/state", "XDG_STATE_HOME=~/.local/state"},
      {"/root is not /rootfs", kRoot, "/rootfs/etc", "/rootfs/etc"},
      {"the user name as a word, any case", kLinuxAline, "Bienvenue, Aline ! (aline_2 stays)",
       "Bienvenue, [user] ! (aline_2 stays)"},
      {"a name inside another word stays", kLinuxAline, "Caroline", "Caroline"},
      {"a two-letter name takes no words",
       {"/home/al", "al"},
       "al dente, /home/al/x",
       "al dente, ~/x"},
      {"nothing known about the user",
       {},
       "C:\\Users\\Aline\\x /home/aline/y",
       R"(C:\Users\[user]\x /home/[user]/y)"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row by its label.
  for (const auto& c : cases) EXPECT_EQ(redact_personal(c.text, c.who), c.expected) << c.what;
}

}  // namespace
}  // namespace tarnwick
