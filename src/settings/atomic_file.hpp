#pragma once
// Replacing a file so that a crash at any moment leaves either the old content or the new
// one, never a mix: the new content goes to a temporary file beside it, is flushed to the
// disk, then renamed over the old one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::settings {

// Creates the missing parent folders (readable only by the user). The file is readable and
// writable by the user only. Nothing on success, else what failed.
std::optional<std::string> write_file_atomically(const std::filesystem::path& file,
                                                 std::string_view content);

// Removes the temporary files that writers killed in the middle of a save left beside
// `file`; those of a writer that still runs stay.
void remove_abandoned_temporaries(const std::filesystem::path& file);

}  // namespace tarnwick::settings
