/*
 * Carries an update through three calls: check asks the feed and stores an acceptable release
 * under a new id, download fetches that id's package into the download folder, and install
 * verifies it again and puts it in place. Beside each downloaded package lies a small record of
 * its signature, which lets a later run reuse the file and which install requires. mutex_ guards
 * the found releases and the set of versions being downloaded; it is held for short lookups and
 * updates, not during transfers or installs.
 */
#include "update/updater.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.hpp"
#include "update/install.hpp"
#include "update/minisign.hpp"
#include "update/release_stamp.hpp"

namespace tarnwick::update {
namespace {

constexpr size_t kMaxFeedBytes = 1 << 20;

// The signature a kept package was verified against, beside it.
std::filesystem::path record_path(const std::filesystem::path& package) {
  // The name begins with the package's full name, which is what makes the prefix match in
  // tidy_download_dir keep both files together.
  return package.string() + ".release.json";
}

std::optional<std::string> recorded_signature(const std::filesystem::path& package) {
  std::ifstream in(record_path(package), std::ios::binary);
  if (!in) return std::nullopt;
  // Parsing without exceptions gives a discarded value for damaged text. That is not an object, so
  // a broken record counts the same as a missing one.
  auto json = nlohmann::json::parse(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>(), nullptr, false);
  auto it = json.is_object() ? json.find("signature") : json.end();
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// A null http is replaced by a client built from config_.http. Members are initialised in
// declaration order, so config_ has to be declared before http_.
Updater::Updater(UpdaterConfig config, std::unique_ptr<platform::HttpClient> http)
    : config_(std::move(config)),
      http_(http ? std::move(http) : platform::make_http_client(config_.http)) {}

std::filesystem::path Updater::package_path(const std::string& version) const {
  std::string base = "tarnwick-" + version + "-" + config_.target + "-" + config_.arch;
  // Characters such as a slash in the feed's version become underscores, so the name stays a
  // single component inside download_dir. Version 1.1.0 for linux and x86_64 gives
  // tarnwick-1.1.0-linux-x86_64.
  for (char& c : base)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) c = '_';
  return config_.download_dir / (config_.target == "windows" ? base + "-setup.exe" : base);
}

Result<std::optional<FoundUpdate>> Updater::check() {
  using R = Result<std::optional<FoundUpdate>>;
  const std::string url =
      feed_url(config_.feed_url_template, config_.target, config_.arch, config_.current_version);
  auto response = http_->get(url, kMaxFeedBytes);
  if (!response) return R::fail(response.error());
  auto release = read_feed(response->status, response->body, config_.target, config_.arch,
                           config_.current_version);
  if (!release) return R::fail(release.error());
  // A version that could not start here was undone: it is never offered again.
  if (release->has_value() && !config_.state_dir.empty() &&
      rolled_back_version(config_.state_dir) == (*release)->version)
    release->reset();
  if (!release->has_value()) {
    tidy_download_dir(std::nullopt);  // the kept package, if any, is installed or withdrawn
    return R::ok(std::nullopt);
  }
  // A replayed or foreign package is refused before a byte of it is fetched.
  if (auto vetted = vet_signature(**release); !vetted) return R::fail(vetted.error());
  // tidy_download_dir locks mutex_ itself, so this call has to come before the lock below.
  tidy_download_dir((*release)->version);
  std::lock_guard lock(mutex_);
  // Updates found earlier are superseded by this answer, unless a page may still hold them.
  std::erase_if(found_, [&](const auto& entry) {
    const std::string& version = entry.second.version;
    return !downloading_.contains(version) && !std::filesystem::exists(package_path(version));
  });
  uint64_t id = next_id_++;
  // Stored as a copy first, because the next line moves the release out. Each successful check
  // gives a new id, even for a version found before.
  found_[id] = **release;
  return R::ok(FoundUpdate{id, std::move(**release)});
}

// Judges a release by its signature alone, without the package: the key must be known, the header
// must verify, and the signed version must match the announced one. This lets check call it before
// any download, and install call it again later.
Status Updater::vet_signature(const Release& release) const {
  auto keys = TrustedKeys::from_settings(config_.public_key_base64, config_.next_public_key_base64);
  if (!keys) return Status::fail(keys.error());
  auto signature = SignatureFile::from_base64_file(release.signature);
  if (!signature) return Status::fail(signature.error());
  auto key = keys->key_for(*signature);
  if (!key) return Status::fail(key.error());
  // The comment is read only once its global signature holds.
  if (auto header = Verifier(*key, *signature).check_header(); !header) return header;
  return check_release_stamp(
      read_release_stamp(signature->trusted_comment),
      {release.version, config_.current_version, config_.require_signed_version});
}

Status Updater::verified_in_cache(const Release& release) const {
  const auto package = package_path(release.version);
  // A missing or unreadable record is nullopt, which differs from every string, so it fails here
  // before the package is read. A matching record is not enough: the file still goes through
  // verify_file.
  if (recorded_signature(package) != release.signature)
    return Status::fail("no package of " + release.version + " is kept for this signature");
  auto keys = TrustedKeys::from_settings(config_.public_key_base64, config_.next_public_key_base64);
  if (!keys) return Status::fail(keys.error());
  return verify_file(package, release.signature, *keys);
}

Result<std::filesystem::path> Updater::private_download_dir() const {
  using R = Result<std::filesystem::path>;
  if (config_.download_dir.empty())
    return R::fail(
        "no private folder for the update download: neither XDG_CACHE_HOME nor "
        "HOME names one, and a shared temporary folder is not used");
  std::error_code ec;
  std::filesystem::create_directories(config_.download_dir, ec);
  // Creating a folder that already exists succeeds without touching its mode, so owner-only access
  // is set every time.
  if (!ec)
    std::filesystem::permissions(config_.download_dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  if (ec)
    return R::fail("the update folder " + config_.download_dir.string() +
                   " could not be created: " + ec.message());
  return R::ok(config_.download_dir);
}

Status Updater::download(uint64_t id, const DownloadEvents& events) {
  Release release;
  {
    std::lock_guard lock(mutex_);
    auto it = found_.find(id);
    if (it == found_.end())
      return Status::fail("no update with id " + std::to_string(id) + " was found by a check");
    if (downloading_.contains(it->second.version))
      return Status::fail("this update is already being downloaded");
    // Copied because the lock is dropped for the transfer, while a check may change found_.
    // Inserting the version under the same lock as the lookup means two ids for one version cannot
    // both start.
    release = it->second;
    downloading_.insert(release.version);
  }
  // The returns below leave only this lambda, so failures also reach the erase at the end. Without
  // it the version would stay marked and later downloads of it would be refused.
  Status outcome = [&] {
    if (auto dir = private_download_dir(); !dir) return Status::fail(dir.error());
    tidy_download_dir(release.version);  // what earlier runs left of other releases
    const auto package = package_path(release.version);
    // Kept from an earlier page or start: offered again without a download.
    if (verified_in_cache(release)) {
      std::error_code ec;
      const uint64_t size = std::filesystem::file_size(package, ec);
      // Listeners get the same kinds of events as for a transfer, in one step: a kept package of
      // 1000 bytes reports started(1000), progress(1000), finished.
      if (events.started) events.started(size);
      if (events.progress) events.progress(size);
      if (events.finished) events.finished();
      return ok_status();
    }
    auto keys =
        TrustedKeys::from_settings(config_.public_key_base64, config_.next_public_key_base64);
    if (!keys) return Status::fail(keys.error());
    std::error_code ec;
    // The old record goes before the transfer and the new one is written only after
    // download_verified succeeds, so an interrupted download leaves no record vouching for the
    // file. If writing the record fails, the download fails too.
    std::filesystem::remove(record_path(package), ec);
    if (auto done =
            download_verified(*http_, {release.url, release.signature, package}, *keys, events);
        !done)
      return done;
    return platform::write_file_atomically(
        record_path(package),
        nlohmann::json{{"version", release.version}, {"signature", release.signature}}.dump(),
        {.label = "update record"});
  }();
  std::lock_guard lock(mutex_);
  downloading_.erase(release.version);
  return outcome;
}

Status Updater::install(uint64_t id) {
  Release release;
  {
    std::lock_guard lock(mutex_);
    auto it = found_.find(id);
    if (it == found_.end() || !std::filesystem::exists(package_path(it->second.version)))
      return Status::fail("no downloaded update with id " + std::to_string(id));
    release = it->second;
  }
  // The file waited on disk since its download: it is checked again as it is now.
  if (auto vetted = vet_signature(release); !vetted) return vetted;
  if (auto verified = verified_in_cache(release); !verified) return verified;
  const auto file = package_path(release.version);
  // On Windows the package and its record stay, since the installer runs from that file; a later
  // tidy_download_dir clears them.
  if (config_.target == "windows") {
    if (auto started = start_installer(file, config_.installer_arguments); !started) return started;
    if (config_.after_installer_started) config_.after_installer_started();
    return ok_status();
  }
  if (config_.executable.empty())
    return Status::fail("the running executable could not be determined");
  // An empty state_dir turns the rollback off: no copy is kept and the first start is not watched.
  // The copy has to be made before install_executable replaces the file it is taken from.
  const bool watched = !config_.state_dir.empty();
  std::error_code ec;
  // Kept until the new version has shown it starts.
  if (watched &&
      !std::filesystem::copy_file(config_.executable, previous_executable_path(config_.executable),
                                  std::filesystem::copy_options::overwrite_existing, ec))
    return Status::fail("the running version could not be kept for a rollback: " + ec.message());
  if (auto installed = install_executable(file, config_.executable); !installed) {
    std::filesystem::remove(previous_executable_path(config_.executable), ec);
    return installed;
  }
  if (watched) {
    auto armed = watch_first_start(
        {config_.executable, config_.state_dir, release.version, config_.first_start_bound});
    // The new executable is already in place, so this is reported on stderr and the install still
    // succeeds. The kept copy is dropped because no watch was set up to use it.
    if (!armed) {
      std::filesystem::remove(previous_executable_path(config_.executable), ec);
      std::fprintf(stderr, "tarnwick: %s; the new version starts unwatched\n",
                   armed.error().c_str());
    }
  }
  // With the package gone, a second install of the same id fails at the existence test above.
  // Removal errors are ignored, as a later tidy can collect what remains.
  std::filesystem::remove(file, ec);  // installed: the package has done its work
  std::filesystem::remove(record_path(file), ec);
  return ok_status();
}

// Deletes the entries of download_dir whose names do not begin with a kept package name: the one
// passed in and those being downloaded. Keeping 1.1.0 spares its package and its .release.json,
// while files of 1.0.9 go. The caller must not hold mutex_.
void Updater::tidy_download_dir(const std::optional<std::string>& keep) {
  if (config_.download_dir.empty()) return;
  std::vector<std::string> kept_prefixes;
  {
    std::lock_guard lock(mutex_);
    for (const auto& version : downloading_)
      kept_prefixes.push_back(package_path(version).filename().string());
  }
  if (keep) kept_prefixes.push_back(package_path(*keep).filename().string());
  std::error_code ec;
  // Collected first and removed afterwards, because whether a running directory iterator notices
  // removals is unspecified. A missing folder sets ec and leaves the list empty.
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(config_.download_dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool kept = false;
    for (const auto& prefix : kept_prefixes) kept = kept || name.starts_with(prefix);
    if (!kept) stale.push_back(it->path());
  }
  // A file still in use (an installer running on Windows) may stay until the next check.
  for (const auto& path : stale) std::filesystem::remove(path, ec);
}

}  // namespace tarnwick::update
