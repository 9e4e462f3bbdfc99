/*
 * Takes an update from the feed's answer to an installed program. A check stores the found release
 * under a new id, a download fetches and verifies that entry's package and records its path, and
 * an install accepts only an id with a recorded path, so the calls must come in that order. The
 * entries are shared between calls and guarded by one mutex, which is not held during transfers or
 * installation. For Windows an installer is started; for other targets the executable is replaced.
 */
#include "update/updater.hpp"

#include <cctype>

#include "update/install.hpp"
#include "update/minisign.hpp"

namespace tarnwick::update {
namespace {

constexpr size_t kMaxFeedBytes = 1 << 20;

std::string package_file_name(const UpdaterConfig& config, const Release& release, uint64_t id) {
  // The id keeps two pages of the same process from sharing one file.
  std::string base = "tarnwick-" + release.version + "-" + std::to_string(id);
  // The version comes from the feed, so a separator in it must not change the path: "1.0/2"
  // becomes "1.0_2".
  for (char& c : base)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) c = '_';
  return config.target == "windows" ? base + "-setup.exe" : base + ".package";
}

}  // namespace

Updater::Updater(UpdaterConfig config, std::unique_ptr<platform::HttpClient> http)
    : config_(std::move(config)),
      http_(http ? std::move(http) : platform::make_http_client(config_.http)) {}

Result<std::optional<FoundUpdate>> Updater::check() {
  using R = Result<std::optional<FoundUpdate>>;
  const std::string url =
      feed_url(config_.feed_url_template, config_.target, config_.arch, config_.current_version);
  auto response = http_->get(url, kMaxFeedBytes);
  if (!response) return R::fail(response.error());
  auto release = read_feed(response->status, response->body, config_.target, config_.arch,
                           config_.current_version);
  if (!release) return R::fail(release.error());
  if (!release->has_value()) return R::ok(std::nullopt);
  // Locked only after the request, so a slow feed does not block other calls. Without a newer
  // release the entries stay as they were.
  std::lock_guard lock(mutex_);
  // Updates found earlier and never downloaded are superseded by this answer.
  std::erase_if(entries_, [](const auto& e) { return !e.second.file && !e.second.downloading; });
  // Ids are not reused, so one dropped by a later check fails the lookup instead of naming another
  // release.
  uint64_t id = next_id_++;
  entries_[id] = Entry{**release, std::nullopt, false};
  return R::ok(FoundUpdate{id, std::move(**release)});
}

Status Updater::download(uint64_t id, const DownloadEvents& events) {
  DownloadRequest request;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end())
      return Status::fail("no update with id " + std::to_string(id) + " was found by a check");
    if (it->second.downloading) return Status::fail("this update is already being downloaded");
    // Set under the lock, this refuses a second download of the same id and keeps check() from
    // erasing the entry while the lock is released.
    it->second.downloading = true;
    request.url = it->second.release.url;
    request.signature_base64 = it->second.release.signature;
    request.destination = config_.download_dir / package_file_name(config_, it->second.release, id);
  }
  // Must run outside the block above, because it locks the same non-recursive mutex.
  remove_stale_packages();
  // Both failures end up in one outcome, so the flag is cleared below even when the key cannot be
  // read.
  Status outcome = [&] {
    auto key = PublicKey::from_base64_file(config_.public_key_base64);
    if (!key) return Status::fail(key.error());
    return download_verified(*http_, request, *key, events);
  }();
  std::lock_guard lock(mutex_);
  auto& entry = entries_[id];
  entry.downloading = false;
  if (outcome) entry.file = request.destination;
  return outcome;
}

Status Updater::install(uint64_t id) {
  std::filesystem::path file;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.file)
      return Status::fail("no downloaded update with id " + std::to_string(id));
    file = *it->second.file;
  }
  if (config_.target == "windows") {
    if (auto started = start_installer(file, config_.installer_arguments); !started) return started;
    if (config_.after_installer_started) config_.after_installer_started();
    return ok_status();
  }
  if (config_.executable.empty())
    return Status::fail("the running executable could not be determined");
  if (auto installed = install_executable(file, config_.executable); !installed) return installed;
  std::error_code ec;
  std::filesystem::remove(file, ec);  // installed: the package has done its work
  return ok_status();
}

void Updater::remove_stale_packages() {
  // Packages of earlier runs are never reachable again: their ids ended with that process.
  std::vector<std::filesystem::path> stale;
  {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(config_.download_dir, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      bool ours = false;
      // Comparing by prefix also spares files that add a suffix to a known package's name.
      for (const auto& [id, entry] : entries_)
        ours = ours || name.starts_with(package_file_name(config_, entry.release, id));
      if (!ours) stale.push_back(it->path());
    }
  }
  for (const auto& path : stale) {
    std::error_code ec;
    std::filesystem::remove(path,
                            ec);  // a file still in use (an installer running on Windows) may stay
  }
}

}  // namespace tarnwick::update
