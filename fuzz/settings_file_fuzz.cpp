// settings.json may have been edited by hand, cut short by a full disk or written by an older
// launcher. Opening it must either fail with the store's message or give a store that saves
// and reopens to the same values, with the token never written in clear.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/settings_store.hpp"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// Reversible and keyed: stands in for the platform's protection.
class XorProtector final : public platform::TokenProtector {
 public:
  std::optional<std::string> protect(std::string_view secret) override {
    std::string out(secret);
    for (auto& c : out) c ^= 0x5a;
    return "P" + out;
  }
  std::optional<std::string> recover(std::string_view bytes) override {
    if (bytes.empty() || bytes[0] != 'P') return std::nullopt;
    std::string out(bytes.substr(1));
    for (auto& c : out) c ^= 0x5a;
    return out;
  }
};

const fs::path& folder() {
  static fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-settings-fuzz.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto protector = std::make_shared<XorProtector>();
  const fs::path file = folder() / "settings.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto opened = settings::SettingsStore::open(file, protector);
  if (!opened) {
    if (opened.error().rfind("Failed to deserialize store.", 0) != 0) std::abort();
    return 0;
  }
  auto& store = **opened;
  const std::string token = "fuzz-token-\x01secret";
  if (!store.set(std::string(settings::kTokenKey), token)) std::abort();
  // The clear token must not reach the file (unless the input itself held that text elsewhere).
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.find("fuzz-token-") == std::string_view::npos &&
      read_all(file).find("fuzz-token-") != std::string::npos)
    std::abort();

  auto again = settings::SettingsStore::open(file, protector);
  if (!again) std::abort();
  auto back = (*again)->get(std::string(settings::kTokenKey));
  if (!back || *back != token) std::abort();
  // Every other key the input held survives the round trip unchanged.
  nlohmann::json original =
      nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (original.is_object()) {
    for (auto& [key, value] : original.items()) {
      if (key == settings::kTokenKey) continue;
      auto kept = (*again)->get(key);
      if (!kept || *kept != value) std::abort();
    }
  }
  return 0;
}
