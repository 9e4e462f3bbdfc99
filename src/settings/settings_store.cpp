/*
 * Keeps settings as one JSON object in memory and writes the whole object back to its file after
 * each set or remove. The session token is the exception: it is clear in memory but is written
 * only in protected form, so opening and saving convert it in opposite directions. SettingsAccess
 * opens the store on first use and then hands out the same shared instance. Each class guards its
 * state with its own mutex.
 */
#include "settings/settings_store.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.hpp"
#include "platform/base64.hpp"
#include "platform/user_folders.hpp"

namespace tarnwick::settings {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDeserialize = "Failed to deserialize store.";
constexpr std::string_view kSerialize = "Failed to serialize store.";

// The token as kept in memory: a protected text is recovered, anything else is an older
// file's clear value and is taken as it is. Nothing when it cannot be recovered.
std::optional<Json> recover_token(const Json& stored, platform::TokenProtector* protector) {
  if (!stored.is_string()) return stored;
  const auto& text = stored.get_ref<const std::string&>();
  // With a start position of 0, rfind matches only at the beginning, so a marker further inside a
  // clear token does not count.
  if (text.rfind(kProtectedMarker, 0) != 0) return stored;
  if (!protector) return std::nullopt;
  auto bytes = platform::base64_decode(std::string_view(text).substr(kProtectedMarker.size()));
  if (!bytes) return std::nullopt;
  auto clear = protector->recover(*bytes);
  if (!clear) return std::nullopt;
  // The protected bytes hold the token's JSON text, quotes included, so parsing restores its type
  // as well as its value.
  Json value = Json::parse(*clear, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace

// A missing file gives an empty store, but one that is empty, malformed or not an object is an
// error, so later saves cannot overwrite it.
OpenedStore SettingsStore::open(fs::path file,
                                std::shared_ptr<platform::TokenProtector> protector) {
  Json values = Json::object();
  std::error_code ec;
  platform::remove_abandoned_temporaries(file);
  if (fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      return OpenedStore::fail(std::string(kDeserialize) + " Could not read " + file.string() +
                               ": " + std::strerror(errno));
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
      values = Json::parse(buffer.str());
    } catch (const Json::exception& e) {  // parse errors, and numbers too large for a double
      return OpenedStore::fail(std::string(kDeserialize) + " " + file.string() +
                               " is not valid JSON: " + e.what());
    }
    if (!values.is_object()) {
      return OpenedStore::fail(std::string(kDeserialize) + " " + file.string() +
                               " does not hold a JSON object");
    }
    if (auto it = values.find(kTokenKey); it != values.end()) {
      auto token = recover_token(*it, protector.get());
      if (token) {
        *it = std::move(*token);
      } else {
        // An unrecoverable token is dropped alone; the other settings still open, and the next
        // successful save writes the file without it.
        values.erase(it);
      }
    }
  }
  return OpenedStore::ok(std::shared_ptr<SettingsStore>(
      new SettingsStore(std::move(file), std::move(protector), std::move(values))));
}

std::optional<Json> SettingsStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

// The new value stays in memory even when the returned status reports a failed save.
Status SettingsStore::set(const std::string& key, Json value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
  return save_locked(key == kTokenKey);
}

Status SettingsStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
  return save_locked(key == kTokenKey);
}

Status SettingsStore::save() {
  std::lock_guard lock(mutex_);
  return save_locked(true);
}

// The caller must hold mutex_. Works on a copy, so that protecting or erasing the token leaves the
// clear one in values_.
Status SettingsStore::save_locked(bool token_changed) {
  Json on_disk = values_;
  std::optional<std::string> token_error;
  if (auto it = on_disk.find(kTokenKey); it != on_disk.end()) {
    auto bytes = protector_ ? protector_->protect(it->dump()) : std::nullopt;
    if (bytes) {
      *it = std::string(kProtectedMarker) + platform::base64_encode(*bytes);
    } else {
      // Never fall back to the clear value: without protection the token stays in memory
      // only, and the rest of the store is still saved.
      on_disk.erase(it);
      token_error =
          std::string(kSerialize) + " The session token could not be protected for this user.";
    }
  }
  if (auto written = platform::write_file_atomically(file_, on_disk.dump(2) + "\n",
                                                     {.label = "settings file"});
      !written) {
    return Status::fail(std::string(kSerialize) + " " + written.error());
  }
  // A token that could not be protected fails only calls concerned with it: setting another key
  // still succeeds, while setting the token or calling save() reports the error.
  return token_changed && token_error ? Status::fail(*token_error) : ok_status();
}

SettingsAccess::SettingsAccess(std::optional<fs::path> file, MakeProtector make_protector)
    : file_(std::move(file)), make_protector_(std::move(make_protector)) {}

OpenedStore SettingsAccess::store() {
  // Held during the open too, so that concurrent first callers cannot create two stores over one
  // file. A failed open is not remembered, and the next call tries again.
  std::lock_guard lock(mutex_);
  if (store_) return OpenedStore::ok(store_);
  if (!file_) return OpenedStore::fail(std::string(kNoUserFolder));
  if (!protector_ && make_protector_) protector_ = make_protector_();
  auto opened = SettingsStore::open(*file_, protector_);
  if (opened) store_ = *opened;
  return opened;
}

void SettingsAccess::save_if_open() {
  std::shared_ptr<SettingsStore> store;
  {
    std::lock_guard lock(mutex_);
    store = store_;
  }
  // Saving after the lock is released keeps store() callers from waiting on the disk; the copied
  // pointer keeps the store alive.
  if (store) store->save();
}

std::optional<fs::path> default_settings_file(std::string_view app_id,
                                              const platform::Environment& env) {
  const auto base = platform::user_folder(platform::UserFolder::Config, env);
  if (!base) return std::nullopt;
  return platform::path_from_utf8(*base) / platform::path_from_utf8(app_id) / "settings.json";
}

}  // namespace tarnwick::settings
