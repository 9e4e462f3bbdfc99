#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/app_id.hpp"
#include "platform/build_settings.hpp"
#include "platform/processes.hpp"
#include "platform/user_folders.hpp"
#include "update/updater.hpp"

namespace tarnwick::update {

UpdaterConfig default_updater_config(std::string current_version) {
  const BuildSettings& build = build_settings();
  UpdaterConfig config;
  config.feed_url_template = build.update_feed_url;
  config.public_key_base64 = build.update_public_key;
  config.next_public_key_base64 = build.update_next_public_key;
  config.current_version = std::move(current_version);
#ifdef _WIN32
  config.target = "windows";
  // Ends at once, without running destructors under the feet of the window's threads.
  config.after_installer_started = [] { ExitProcess(0); };
#else
  config.target = "linux";
#endif
  config.arch = "x86_64";
  // Only the user's own cache folder holds packages: in a shared temporary folder another
  // user could put a file where the installer is about to run from. Without one, downloads
  // are refused (the download dir stays empty).
  if (const auto cache =
          platform::user_folder(platform::UserFolder::Cache, platform::system_environment()))
    config.download_dir =
        platform::path_from_utf8(*cache) / platform::path_from_utf8(kBundleId) / "updates";
  if (const auto state =
          platform::user_folder(platform::UserFolder::State, platform::system_environment()))
    config.state_dir =
        platform::path_from_utf8(*state) / platform::path_from_utf8(kBundleId) / "update";
#ifdef TARNWICK_TEST_MACHINERY
  // Test builds also take packages whose signature names no version (hand-made fixtures).
  config.require_signed_version = false;
#endif
  if (auto executable = platform::system_processes().current_executable()) {
    config.executable = platform::path_from_utf8(*executable);
  }
  config.http.allow_loopback_http = build.allow_loopback_http;
  config.http.user_agent = "Tarnwick/" + config.current_version;
  return config;
}

}  // namespace tarnwick::update
