#pragma once
// The per-user key/value store kept in one JSON file, "settings.json". Values go in and
// come out as JSON; an absent key is distinct from a stored null. The session token
// ("authToken") never reaches the file in clear.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/environment.hpp"
#include "platform/result.hpp"
#include "platform/token_protector.hpp"

namespace tarnwick::settings {

using Json = nlohmann::json;

inline constexpr std::string_view kTokenKey = "authToken";
// Text form of a protected value: this marker, then the Base64 of the protected bytes. A
// bearer token never starts with it, so an older file's clear token is told apart.
inline constexpr std::string_view kProtectedMarker = "tarnwick-protected:v1:";

class SettingsStore;

// The store, or why it could not be opened (beginning "Failed to deserialize store." on a bad
// file).
using OpenedStore = Result<std::shared_ptr<SettingsStore>>;

class SettingsStore {
 public:
  // Reads `file` (missing: an empty store). Recovers the protected token; one that cannot
  // be recovered reads as absent.
  static OpenedStore open(std::filesystem::path file,
                          std::shared_ptr<platform::TokenProtector> protector);

  std::optional<Json> get(const std::string& key) const;
  // Change, then write the whole store. On a failed write the change stays in memory and
  // the error (beginning "Failed to serialize store.") is returned. A token that cannot be
  // protected is left out of the file, never written in clear.
  Status set(const std::string& key, Json value);
  Status remove(const std::string& key);
  Status save();

  const std::filesystem::path& file() const { return file_; }

 private:
  SettingsStore(std::filesystem::path file, std::shared_ptr<platform::TokenProtector> protector,
                Json values)
      : file_(std::move(file)), protector_(std::move(protector)), values_(std::move(values)) {}
  // `token_changed`: the caller changed the token, so a token that cannot be protected
  // (and is therefore left out of the file) is its failure.
  Status save_locked(bool token_changed);

  std::filesystem::path file_;
  std::shared_ptr<platform::TokenProtector> protector_;
  mutable std::mutex mutex_;
  Json values_;
};

// The store of the process: opened on first use and then kept; after a failed open the
// next use tries again. Thread-safe.
class SettingsAccess {
 public:
  using MakeProtector = std::function<std::shared_ptr<platform::TokenProtector>()>;
  // Without a file (no per-user folder), every use fails with kNoUserFolder and nothing is
  // written anywhere.
  SettingsAccess(std::optional<std::filesystem::path> file, MakeProtector make_protector);

  OpenedStore store();
  // The host also writes the store when the launcher exits.
  void save_if_open();

 private:
  std::optional<std::filesystem::path> file_;
  MakeProtector make_protector_;
  std::mutex mutex_;
  std::shared_ptr<platform::TokenProtector> protector_;
  std::shared_ptr<SettingsStore> store_;
};

// "settings.json" in the per-user folder named after `app_id`: $XDG_CONFIG_HOME (default
// ~/.config) on Linux, the roaming APPDATA folder on Windows. Nothing when the environment
// names no such folder: the working folder is no place for a user's settings.
std::optional<std::filesystem::path> default_settings_file(std::string_view app_id,
                                                           const platform::Environment& env);

inline constexpr std::string_view kNoUserFolder =
#ifdef _WIN32
    "The settings cannot be kept: this session has no per-user folder (APPDATA is not set).";
#else
    "The settings cannot be kept: this session has no per-user folder (neither HOME nor "
    "XDG_CONFIG_HOME is set).";
#endif

}  // namespace tarnwick::settings
