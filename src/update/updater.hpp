#pragma once
// The host's update component: check the feed, download and verify a found update, install it.
// The one verified package waits in the download folder across page loads and restarts, is
// verified again before it is installed, and goes once installed or once a newer release is
// announced. A download that broke off is resumed by the next one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/http.hpp"
#include "platform/result.hpp"
#include "update/download.hpp"
#include "update/feed.hpp"
#include "update/first_start.hpp"

namespace tarnwick::update {

struct UpdaterConfig {
  std::string feed_url_template;       // with {{target}}, {{arch}}, {{current_version}}
  std::string public_key_base64;       // Base64 of the minisign public-key file
  std::string next_public_key_base64;  // while keys rotate, the next one; else empty
  // The signed trusted comment must name the announced version (release_stamp.hpp).
  bool require_signed_version = true;
  std::string current_version;
  std::string target;  // "linux" or "windows"
  std::string arch = "x86_64";
  // Where packages wait for installation: a folder of this user's only. Empty when there is
  // none, and then nothing is downloaded.
  std::filesystem::path download_dir;
  std::filesystem::path executable;  // what a Linux update replaces
  // The launcher's own state: health marks of first starts and the record of a rollback
  // (first_start.hpp). Empty: a Linux update is not watched, and nothing is ever withheld.
  std::filesystem::path state_dir;
  std::chrono::milliseconds first_start_bound = kFirstStartBound;
  platform::HttpPolicy http;
  // Quiet mode, then start the new version; the installer also waits for this process to end.
  std::vector<std::string> installer_arguments{"/S", "/RELAUNCH"};
  // Windows: called once the installer runs; the installer replaces this very executable,
  // so the default ends the process.
  std::function<void()> after_installer_started;
};

// The build's own settings: feed, keys, loopback rule, this platform, the per-user cache
// folder for downloads and the running executable.
UpdaterConfig default_updater_config(std::string current_version);

struct FoundUpdate {
  uint64_t id = 0;
  Release release;
};

class Updater {
 public:
  explicit Updater(UpdaterConfig config, std::unique_ptr<platform::HttpClient> http = nullptr);

  Result<std::optional<FoundUpdate>> check();
  Status download(uint64_t id, const DownloadEvents& events);
  Status install(uint64_t id);

  const UpdaterConfig& config() const { return config_; }
  // Where the verified package of `version` is kept.
  std::filesystem::path package_path(const std::string& version) const;

 private:
  // The signature file holds: a known key, its trusted comment intact and naming the
  // announced version, newer than this one.
  Status vet_signature(const Release& release) const;
  Status verified_in_cache(const Release& release) const;
  // Removes every package, partial download and record but those of `keep` and of the
  // versions being downloaded.
  void tidy_download_dir(const std::optional<std::string>& keep);
  Result<std::filesystem::path> private_download_dir() const;

  UpdaterConfig config_;
  std::unique_ptr<platform::HttpClient> http_;
  std::mutex mutex_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, Release> found_;
  std::set<std::string> downloading_;  // versions
};

}  // namespace tarnwick::update
