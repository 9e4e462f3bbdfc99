#pragma once
// Replacing a file so that a crash at any moment leaves either the old content or the new
// one, never a mix: the new content goes to a temporary file beside it, is flushed to the
// disk, then renamed over the old one. The settings file and the updated executable are
// both written this way.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace tarnwick::platform {

struct AtomicWrite {
  // Names the file in the messages: "the new <label> could not be written: …".
  std::string label = "file";
  // Permission bits of the new file on POSIX systems; Windows files take their folder's.
  unsigned posix_mode = 0600;
};

// Creates the missing parent folders (readable only by the user). On failure the old file
// is untouched, no temporary file stays, and the message says which step failed.
Status write_file_atomically(const std::filesystem::path& file, std::string_view content,
                             const AtomicWrite& how = {});

// Removes the temporary files that writers killed in the middle of a save left beside
// `file`; those of a writer that still runs stay.
void remove_abandoned_temporaries(const std::filesystem::path& file);

}  // namespace tarnwick::platform
