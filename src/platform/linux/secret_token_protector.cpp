// Token protection on Linux: AES-256-GCM under a per-user key. The key lives in the Secret
// Service when one answers at once without asking the user anything (an unlocked default
// keyring), else in a key file only the user can read; once a key file exists it is the
// key, and the Secret Service is not asked again. A key once used is never replaced: what
// was sealed without a key file was sealed with the Secret Service's key, so opening it waits
// for the Secret Service however late it answers, and never makes a key of its own. Another
// user, machine or key cannot open what this one sealed.
#include <fcntl.h>
#include <gcrypt.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/token_protector.hpp"
#include "platform/linux/g_object_ptr.hpp"
#include "platform/user_folders.hpp"

namespace tarnwick::platform {

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr unsigned char kFormat = 1;
// When sealing with no key yet, the longest the Secret Service may take to answer before a key
// file is made instead: a keyring that answers at all answers within milliseconds, and the store
// (hence the first screen) waits on this. Opening has no such bound: each of the Secret
// Service's calls ends with the bus's own time-out.
constexpr std::chrono::milliseconds kKeyringWait{1000};

bool crypto_ready() {
  static const bool ready = [] {
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

std::string hex_encode(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::optional<std::string> hex_decode(const char* text) {
  std::string out;
  std::size_t n = std::strlen(text);
  if (n % 2) return std::nullopt;
  for (std::size_t i = 0; i < n; i += 2) {
    auto v = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    int hi = v(text[i]), lo = v(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "com.ostrelyn.launcher.TokenKey",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

std::string new_key() {
  std::string key(kKeySize, '\0');
  gcry_randomize(key.data(), key.size(), GCRY_VERY_STRONG_RANDOM);
  return key;
}

// Reads the key file, refusing one that is not a plain file of ours with the right size.
std::optional<std::string> read_key_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string key(kKeySize, '\0');
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            st.st_size == static_cast<off_t>(kKeySize) &&
            ::read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
  if (ok && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  ::close(fd);
  if (!ok) return std::nullopt;
  return key;
}

// Creates the key file whole or not at all: written beside it, then linked into place,
// which fails when another start created it first (then that one's key is used).
std::optional<std::string> create_key_file(const std::string& path, const std::string& key) {
  std::string dir = path.substr(0, path.rfind('/'));
  for (std::size_t pos = 1; pos != std::string::npos;) {
    pos = dir.find('/', pos + 1);
    std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  }
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::nullopt;
  bool written =
      ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (written && ::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return key;
  }
  ::unlink(temp.c_str());
  return read_key_file(path);
}

class LinuxTokenProtector final : public TokenProtector {
 public:
  explicit LinuxTokenProtector(std::string app_id) : app_id_(std::move(app_id)) {
    // Without a per-user data folder the key lives in the Secret Service only.
    if (auto data = user_folder(UserFolder::Data, system_environment())) {
      key_file_ = *data + "/" + app_id_ + "/token.key";
    }
  }

  std::optional<std::string> protect(std::string_view secret) override {
    auto key = this->key(Use::Seal);
    if (!key) return std::nullopt;
    std::string out(1 + kNonceSize + secret.size() + kTagSize, '\0');
    out[0] = static_cast<char>(kFormat);
    gcry_create_nonce(out.data() + 1, kNonceSize);
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0)) return std::nullopt;
    bool ok = !gcry_cipher_setkey(h, key->data(), key->size()) &&
              !gcry_cipher_setiv(h, out.data() + 1, kNonceSize) &&
              !gcry_cipher_authenticate(h, app_id_.data(), app_id_.size()) &&
              !gcry_cipher_encrypt(h, out.data() + 1 + kNonceSize, secret.size(), secret.data(),
                                   secret.size()) &&
              !gcry_cipher_gettag(h, out.data() + 1 + kNonceSize + secret.size(), kTagSize);
    gcry_cipher_close(h);
    if (!ok) return std::nullopt;
    return out;
  }

  std::optional<std::string> recover(std::string_view sealed) override {
    if (sealed.size() < 1 + kNonceSize + kTagSize ||
        static_cast<unsigned char>(sealed[0]) != kFormat) {
      return std::nullopt;
    }
    auto key = this->key(Use::Open);
    if (!key) return std::nullopt;
    std::size_t n = sealed.size() - 1 - kNonceSize - kTagSize;
    std::string out(n, '\0');
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0)) return std::nullopt;
    bool ok = !gcry_cipher_setkey(h, key->data(), key->size()) &&
              !gcry_cipher_setiv(h, sealed.data() + 1, kNonceSize) &&
              !gcry_cipher_authenticate(h, app_id_.data(), app_id_.size()) &&
              !gcry_cipher_decrypt(h, out.data(), n, sealed.data() + 1 + kNonceSize, n) &&
              !gcry_cipher_checktag(h, sealed.data() + 1 + kNonceSize + n, kTagSize);
    gcry_cipher_close(h);
    if (!ok) return std::nullopt;
    return out;
  }

 private:
  enum class Use { Seal, Open };

  // The Secret Service's answer, asked once on a thread of its own: a service that never
  // answers costs a seal kKeyringWait at most, and an answer that comes late is still kept for
  // whoever asks for the key after it came.
  struct KeyringAnswer {
    std::mutex mutex;
    std::condition_variable came;
    bool answered = false;
    std::optional<std::string> key;
  };

  // The key, found once per process; made (as a key file) only to seal, and only when neither
  // a key file nor the Secret Service has one.
  std::optional<std::string> key(Use use) {
    std::lock_guard lock(mutex_);
    if (key_) return key_;
    if (!crypto_ready()) return std::nullopt;
    if (!key_file_.empty()) key_ = read_key_file(key_file_);
    if (key_) return key_;
    const auto [answered, found] = from_secret_service(use);
    if (found) return key_ = found;
    if (use == Use::Open || key_file_.empty()) return std::nullopt;
    if (!answered) g_cancellable_cancel(asking_.get());
    return key_ = create_key_file(key_file_, new_key());
  }

  // A desktop session publishes its bus; without one, asking would only make D-Bus
  // start a stray bus of its own (autolaunch) to find no Secret Service on it.
  static bool session_bus_published() {
    const auto address = system_environment().get("DBUS_SESSION_BUS_ADDRESS");
    if (address && !address->empty()) return true;
    const auto runtime = user_folder(UserFolder::Runtime, system_environment());
    struct stat st {};
    return runtime && ::stat((*runtime + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  }

  // Whether the Secret Service answered in time, and its key: none when it has no key for us
  // and cannot take one without a prompt (no default keyring yet, a locked one), or fails.
  std::pair<bool, std::optional<std::string>> from_secret_service(Use use) {
    if (!session_bus_published()) return {true, std::nullopt};
    if (!answer_) {
      answer_ = std::make_shared<KeyringAnswer>();
      asking_.reset(g_cancellable_new());
      // Each side holds its own references: the thread may end before or after the wait does.
      std::thread([answer = answer_,
                   asking = GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(asking_.get()))),
                   app_id = app_id_] {
        auto key = ask_secret_service(app_id, asking.get());
        std::lock_guard lock(answer->mutex);
        answer->key = std::move(key);
        answer->answered = true;
        answer->came.notify_all();
      }).detach();
    }
    std::unique_lock lock(answer_->mutex);
    const auto came = [this] { return answer_->answered; };
    if (use == Use::Open) {
      answer_->came.wait(lock, came);
    } else if (!answer_->came.wait_for(lock, kKeyringWait, came)) {
      return {false, std::nullopt};
    }
    return {true, answer_->key};
  }

  // Searches without unlocking and stores only into an unlocked default collection: nothing
  // here can make the system show a prompt.
  static std::optional<std::string> ask_secret_service(const std::string& app_id,
                                                       GCancellable* cancellable) {
    g_autoptr(SecretService) service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, nullptr);
    if (!service) return std::nullopt;  // no Secret Service on this session
    std::optional<std::string> key;
    g_autoptr(GHashTable) attributes =
        secret_attributes_build(key_schema(), "application", app_id.c_str(), nullptr);
    GList* items = secret_service_search_sync(service, key_schema(), attributes,
                                              SECRET_SEARCH_LOAD_SECRETS, cancellable, nullptr);
    for (GList* i = items; i && !key; i = i->next) {
      // No secret while the item is locked.
      g_autoptr(SecretValue) value = secret_item_get_secret(SECRET_ITEM(i->data));
      if (!value) continue;
      const char* text = secret_value_get_text(value);
      auto decoded = text ? hex_decode(text) : std::nullopt;
      if (decoded && decoded->size() == kKeySize) key = decoded;
    }
    g_list_free_full(items, g_object_unref);
    if (key || g_cancellable_is_cancelled(cancellable)) return key;

    g_autoptr(SecretCollection) collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, nullptr);
    if (!collection || secret_collection_get_locked(collection)) return std::nullopt;
    std::string fresh = new_key();
    const std::string label = app_id + " session token key";
    g_autoptr(SecretValue) value = secret_value_new(hex_encode(fresh).c_str(), -1, "text/plain");
    g_autoptr(SecretItem) item =
        secret_item_create_sync(collection, key_schema(), attributes, label.c_str(), value,
                                SECRET_ITEM_CREATE_REPLACE, cancellable, nullptr);
    if (!item) return std::nullopt;
    return fresh;
  }

  std::string app_id_;
  std::string key_file_;
  std::mutex mutex_;
  std::optional<std::string> key_;
  std::shared_ptr<KeyringAnswer> answer_;
  GObjectPtr<GCancellable> asking_;
};

}  // namespace

std::unique_ptr<TokenProtector> make_token_protector(const std::string& app_id) {
  return std::make_unique<LinuxTokenProtector>(app_id);
}

}  // namespace tarnwick::platform
