/*
 * Writes a download to disk on systems other than Windows and deletes it again unless it was kept.
 * create_partial_file returns the object only if its stream opened; write adds chunks, and keep_as
 * renames the file and sets kept_, which stops the destructor from removing it.
 */
#ifndef _WIN32

#include <fstream>
#include <system_error>

#include "update/partial_file.hpp"

namespace tarnwick::update {
namespace {

class PosixPartialFile final : public PartialFile {
 public:
  explicit PosixPartialFile(std::filesystem::path path)
      : path_(std::move(path)), out_(path_, std::ios::binary | std::ios::trunc) {}
  ~PosixPartialFile() override {
    if (kept_) return;
    out_.close();
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  bool opened() const { return bool(out_); }

  Status write(std::string_view chunk) override {
    out_.write(chunk.data(), std::streamsize(chunk.size()));
    if (!out_) return Status::fail("the update file " + path_.string() + " could not be written");
    return ok_status();
  }

  Status keep_as(const std::filesystem::path& destination) override {
    // Closing flushes buffered bytes, so a full disk may show only here; the check must precede
    // the rename.
    out_.close();
    if (!out_) return Status::fail("the update file " + path_.string() + " could not be written");
    std::error_code ec;
    std::filesystem::rename(path_, destination, ec);
    if (ec) return Status::fail("the update file could not be moved into place: " + ec.message());
    kept_ = true;
    return ok_status();
  }

 private:
  std::filesystem::path path_;
  std::ofstream out_;
  bool kept_ = false;
};

}  // namespace

Result<std::unique_ptr<PartialFile>> create_partial_file(const std::filesystem::path& destination) {
  auto path = partial_path(destination);
  auto file = std::make_unique<PosixPartialFile>(path);
  if (!file->opened())
    return Result<std::unique_ptr<PartialFile>>::fail("the update file " + path.string() +
                                                      " could not be created");
  return Result<std::unique_ptr<PartialFile>>::ok(std::move(file));
}

}  // namespace tarnwick::update

#endif
