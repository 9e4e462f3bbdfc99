#pragma once
// The host's update component: check the feed, download and verify a found update, install it.
// It keeps the found and downloaded updates by id until the process ends; nothing else.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "update/download.hpp"
#include "update/feed.hpp"
#include "platform/http.hpp"
#include "platform/result.hpp"

namespace tarnwick::update {

struct UpdaterConfig {
  std::string feed_url_template;  // with {{target}}, {{arch}}, {{current_version}}
  std::string public_key_base64;  // Base64 of the minisign public-key file
  std::string current_version;
  std::string target;  // "linux" or "windows"
  std::string arch = "x86_64";
  std::filesystem::path download_dir;  // where packages wait for installation
  std::filesystem::path executable;    // what a Linux update replaces
  platform::HttpPolicy http;
  // Quiet mode, then start the new version; the installer also waits for this process to end.
  std::vector<std::string> installer_arguments{"/S", "/RELAUNCH"};
  // Windows: called once the installer runs; the installer replaces this very executable,
  // so the default ends the process.
  std::function<void()> after_installer_started;
};

// The build's own settings: feed, key, loopback rule, this platform, the per-user cache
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

 private:
  struct Entry {
    Release release;
    std::optional<std::filesystem::path> file;  // set once downloaded and verified
    bool downloading = false;
  };
  void remove_stale_packages();

  UpdaterConfig config_;
  std::unique_ptr<platform::HttpClient> http_;
  std::mutex mutex_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, Entry> entries_;
};

}  // namespace tarnwick::update
