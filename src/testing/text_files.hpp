#pragma once
// Whole files read and written in one call, and a fixed command's output.

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::testing {

// The file's bytes; empty when it cannot be read (a file not there yet reads as empty).
std::string read_text(const std::filesystem::path& file);

// Replaces the file's content with `bytes`.
void write_text(const std::filesystem::path& file, std::string_view bytes);

// Output of a fixed command line run by the shell (no outside input reaches it).
std::string command_output(const std::string& command);

}  // namespace tarnwick::testing
