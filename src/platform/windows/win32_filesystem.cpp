/*
 * Serves file queries and create-once writes through Win32 calls, taking and returning narrow
 * strings that are widened on the way in and narrowed on the way out. The class behind
 * system_filesystem() keeps no state, so one shared object serves callers. Failures come back as
 * false, nothing or an empty list, without a reason.
 */
#include <filesystem>
#include <random>

#include "platform/filesystem.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

class Handle {
 public:
  // Takes ownership of the handle and closes it at the end of the scope. Copying is deleted
  // because two owners would close the same handle twice.
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

class Win32Filesystem final : public Filesystem {
 public:
  bool exists(const std::string& path) const override {
    const auto wide = win32::widen(path);
    if (!wide || wide->empty()) return false;
    // Opening with no access asks only for metadata; reparse points (links) are followed.
    // BACKUP_SEMANTICS lets the same call open folders.
    Handle h(CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (h.valid()) return true;
    // A file held open without sharing still exists; the system then refuses even this.
    return GetLastError() == ERROR_SHARING_VIOLATION;
  }

  std::optional<std::string> read_file(const std::string& path) const override {
    const auto wide = win32::widen(path);
    if (!wide || wide->empty()) return std::nullopt;
    Handle h(CreateFileW(wide->c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) {
      // A successful read of zero bytes marks the end of the file. A read that fails midway leaves
      // the loop instead, and the bytes gathered so far are dropped.
      if (n == 0) return bytes;
      bytes.append(buffer, n);
    }
    return std::nullopt;
  }

  std::vector<std::string> list_directory(const std::string& path) const override {
    std::vector<std::string> names;
    const auto wide = win32::widen(path);
    if (!wide) return names;
    WIN32_FIND_DATAW data;
    // A search handle needs FindClose, not CloseHandle, so it is not put in Handle. The first
    // entry is already in data, hence the do-while.
    HANDLE find = FindFirstFileW((*wide + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") names.push_back(win32::narrow_lossy(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
  }

  bool create_new_file(const std::string& path, const std::string& content) const override {
    const auto wide = win32::widen(path);
    if (!wide || wide->empty()) return false;
    std::error_code ec;
    // An error here is not examined: without the folder, opening the temporary file below fails.
    std::filesystem::create_directories(std::filesystem::path(*wide).parent_path(), ec);
    std::random_device random;
    const std::wstring temp = *wide + L".tmp-" + std::to_wstring(random());
    {
      Handle h(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!h.valid()) return false;
      DWORD written = 0;
      // The count is compared with the full size because the cast wraps: 4294967301 bytes would be
      // passed as 5, and 5 written is then refused.
      const bool ok = WriteFile(h.get(), content.data(), static_cast<DWORD>(content.size()),
                                &written, nullptr) &&
                      written == content.size() && FlushFileBuffers(h.get());
      if (!ok) {
        DeleteFileW(temp.c_str());
        return false;
      }
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target appeared meanwhile.
    if (MoveFileExW(temp.c_str(), wide->c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(temp.c_str());
    return false;
  }
};

}  // namespace

const Filesystem& system_filesystem() {
  static const Win32Filesystem fs;
  return fs;
}

}  // namespace tarnwick::platform
