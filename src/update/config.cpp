#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "update/build_settings.hpp"
#include "update/install.hpp"
#include "update/updater.hpp"

namespace tarnwick::update {
namespace {

constexpr const char* kBundleId = "com.ostrelyn.launcher";

std::filesystem::path env_path(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path cache_root() {
#ifdef _WIN32
  if (auto local = env_path("LOCALAPPDATA"); !local.empty()) return local;
  return std::filesystem::temp_directory_path();
#else
  if (auto xdg = env_path("XDG_CACHE_HOME"); !xdg.empty() && xdg.is_absolute()) return xdg;
  if (auto home = env_path("HOME"); !home.empty()) return home / ".cache";
  return std::filesystem::temp_directory_path();
#endif
}

}  // namespace

UpdaterConfig default_updater_config(std::string current_version) {
  UpdaterConfig config;
  config.feed_url_template = build::kFeedUrlTemplate;
  config.public_key_base64 = build::kPublicKeyBase64;
  config.current_version = std::move(current_version);
#ifdef _WIN32
  config.target = "windows";
  // Ends at once, without running destructors under the feet of the window's threads.
  config.after_installer_started = [] { ExitProcess(0); };
#else
  config.target = "linux";
#endif
  config.arch = "x86_64";
  config.download_dir = cache_root() / kBundleId / "updates";
  config.executable = running_executable();
  config.http.allow_loopback_http = build::kAllowLoopbackHttp;
  config.http.user_agent = "Tarnwick/" + config.current_version;
  return config;
}

}  // namespace tarnwick::update
