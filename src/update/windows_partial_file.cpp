/*
 * Keeps an update being written in a temporary file that vanishes unless it is explicitly kept.
 * create_partial_file opens the file and marks it for deletion at once, write appends through that
 * same handle, and keep_as clears the mark, closes the handle and renames the file onto its
 * destination. While the mark stands, closing the handle is enough to remove the file, so the
 * destructor needs no cleanup beyond that.
 */
#ifdef _WIN32

#include <windows.h>

#include "update/partial_file.hpp"
#include "platform/windows/win32_text.hpp"

namespace tarnwick::update {
namespace {

// The delete disposition makes the system remove the file when its last handle closes,
// whoever closes it: this process, its end, or its killing.
bool mark_for_deletion(HANDLE file, bool doomed) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = doomed ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         FALSE;
}

class WindowsPartialFile final : public PartialFile {
 public:
  WindowsPartialFile(std::filesystem::path path, HANDLE file)
      : path_(std::move(path)), file_(file) {}
  ~WindowsPartialFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }

  Status write(std::string_view chunk) override {
    while (!chunk.empty()) {
      // The system reports in n how many bytes it took; a short write leaves the rest in chunk for
      // another round.
      DWORD n = 0;
      if (!WriteFile(file_, chunk.data(), DWORD(chunk.size()), &n, nullptr))
        return Status::fail("the update file " + path_.string() + " could not be written: " +
                            platform::win32::describe_error(GetLastError()));
      chunk.remove_prefix(n);
    }
    return ok_status();
  }

  Status keep_as(const std::filesystem::path& destination) override {
    // The flush comes first: if it fails, the deletion mark stays on and the file still goes when
    // the handle closes.
    if (!FlushFileBuffers(file_) || !mark_for_deletion(file_, false))
      return Status::fail("the update file " + path_.string() +
                          " could not be kept: " + platform::win32::describe_error(GetLastError()));
    // The handle was opened without sharing, so it has to be closed before the file can be moved
    // by its path.
    CloseHandle(file_);
    // Tells the destructor that there is nothing left to close.
    file_ = INVALID_HANDLE_VALUE;
    if (!MoveFileExW(path_.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      // Read before DeleteFileW, which could overwrite the last error. With the mark already
      // cleared, the leftover file must be deleted by name.
      const DWORD error = GetLastError();
      DeleteFileW(path_.c_str());
      return Status::fail("the update file could not be moved into place: " +
                          platform::win32::describe_error(error));
    }
    return ok_status();
  }

 private:
  std::filesystem::path path_;
  HANDLE file_;
};

}  // namespace

Result<std::unique_ptr<PartialFile>> create_partial_file(const std::filesystem::path& destination) {
  using Created = Result<std::unique_ptr<PartialFile>>;
  auto path = partial_path(destination);
  // CREATE_NEW fails if the path already exists, so an existing file is never overwritten. DELETE
  // access is what lets the handle set and clear the deletion mark.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Created::fail("the update file " + path.string() + " could not be created: " +
                         platform::win32::describe_error(GetLastError()));
  if (!mark_for_deletion(file, true)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    DeleteFileW(path.c_str());
    return Created::fail("the update file " + path.string() +
                         " could not be created: " + platform::win32::describe_error(error));
  }
  return Created::ok(std::make_unique<WindowsPartialFile>(std::move(path), file));
}

}  // namespace tarnwick::update

#endif
