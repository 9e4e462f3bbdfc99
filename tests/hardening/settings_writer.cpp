// Saves the settings store in a loop so that a test can kill it mid-save. Each save holds
// a counter and a payload whose length changes with it, so a torn write could never pass
// for a whole one. "saved <n>" is printed once save n is complete.
//   settings_writer <settings.json> <first counter>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "settings/settings_store.hpp"

namespace {

class NoProtection final : public tarnwick::platform::TokenProtector {
 public:
  std::optional<std::string> protect(std::string_view) override { return std::nullopt; }
  std::optional<std::string> recover(std::string_view) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto opened = tarnwick::settings::SettingsStore::open(argv[1], std::make_shared<NoProtection>());
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 3;
  }
  for (long n = std::strtol(argv[2], nullptr, 10);; ++n) {
    nlohmann::json state = {
        {"counter", n}, {"payload", std::string(1000 + (n * 7919) % 60000, char('a' + n % 26))}};
    if (auto saved = (*opened)->set("state", state); !saved) {
      std::fprintf(stderr, "%s\n", saved.error().c_str());
      return 4;
    }
    std::printf("saved %ld\n", n);
    std::fflush(stdout);
  }
}
