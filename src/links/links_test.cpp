/*
 * Pins down which addresses the launcher takes in and lets out, as tables of input and expected
 * result. Two tests cover command lines and two cover outgoing addresses, and within each pair the
 * tables hold rows on which the two functions disagree, such as upper-case schemes. Each loop
 * shares its assertions among all rows, so the failure message carries the input to tell which row
 * broke.
 */
#include <gtest/gtest.h>

#include "links/deep_links.hpp"
#include "platform/external_url.hpp"

namespace tarnwick {
namespace {

using Args = std::vector<std::string>;

TEST(DeepLinks, SecondStartKeepsOnlyExactLowerCaseLauncherSchemesInOrder) {
  const std::pair<Args, Args> cases[] = {
      {{"/opt/tarnwick"}, {}},
      {{"/opt/tarnwick", "tarnwick://boutique/success?id=1"}, {"tarnwick://boutique/success?id=1"}},
      {{"/opt/tarnwick", "tarnwick-rp://discord", "x", "tarnwick://steam"},
       {"tarnwick-rp://discord", "tarnwick://steam"}},
      {{"/opt/tarnwick", "TARNWICK://boutique/success"}, {}},
      {{"/opt/tarnwick", "Tarnwick-RP://x"}, {}},
      {{"/opt/tarnwick", "https://tarnwick.fr/"}, {}},
      {{"/opt/tarnwick", "tarnwick:boutique"}, {}},
      {{"/opt/tarnwick", " tarnwick://x"}, {}},
      {{"tarnwick://as-program-path-too"}, {"tarnwick://as-program-path-too"}},
  };
  // argv.back() needs a non-empty list, so every row holds at least a program path.
  for (const auto& [argv, kept] : cases) EXPECT_EQ(kept_deep_links(argv), kept) << argv.back();
}

TEST(DeepLinks, StartLinkIsTheOnlyArgumentWhenItParsesWithALauncherScheme) {
  const std::pair<Args, std::optional<std::string>> cases[] = {
      {{"/t"}, std::nullopt},
      {{"/t", "tarnwick://boutique/success"}, "tarnwick://boutique/success"},
      {{"/t", "tarnwick-rp://discord?code=1"}, "tarnwick-rp://discord?code=1"},
      {{"/t", "TARNWICK://x"}, "TARNWICK://x"},  // URL schemes are case-insensitive
      {{"/t", "tarnwick://a", "tarnwick://b"}, std::nullopt},
      {{"/t", "--automation"}, std::nullopt},
      {{"/t", "https://tarnwick.fr"}, std::nullopt},
      {{"/t", "tarnwickx://a"}, std::nullopt},
      {{"/t", "tarnwick://a b"}, std::nullopt},
  };
  for (const auto& [argv, link] : cases)
    EXPECT_EQ(current_link_from_command_line(argv), link) << argv.back();
}

TEST(ExternalUrls, ShellOpenAcceptsOnlyWebMailPhoneAndSteamAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://tarnwick.fr/cgu", true},
      {"http://127.0.0.1:8787/privacy", true},
      {"HTTPS://tarnwick.fr", true},
      {"mailto:staff@tarnwick.fr", true},
      {"tel:+33100000000", true},
      {"steam://rungameid/1936830", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/boutique", false},
      {"tarnwick.fr", false},
      {"", false},
      {"tarnwick://boutique", false},
      {"smb://host/share", false},
      {"https:", false},
      {"https://", false},
      {"https://a b", false},
      {"https://x\n--new-window", false},
  };
  for (const auto& [url, allowed] : cases) {
    auto checked = check_shell_open_url(url);
    EXPECT_EQ(checked.is_ok(), allowed) << url;
    // The error text is read only for refusals, where there is one.
    if (!checked) {
      EXPECT_NE(checked.error().find("Refused to open"), std::string::npos);
    }
  }
}

TEST(ExternalUrls, BlankTargetLinksLeaveForTheBrowserOnlyForWebMailAndPhone) {
  const std::pair<const char*, bool> cases[] = {
      {"https://tarnwick.fr", true},
      {"http://x", true},
      {"mailto:a@b", true},
      {"tel:1", true},
      {"steam://run/1", false},
      {"HTTPS://x", false},
      {"tarnwick-app://main/x", false},
      {"file:///x", false},
  };
  for (const auto& [url, external] : cases) EXPECT_EQ(is_external_link(url), external) << url;
}

}  // namespace
}  // namespace tarnwick
