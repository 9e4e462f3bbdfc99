/*
 * Reads and writes whole files in binary mode, so line ends stay as they are, and collects what a
 * shell command prints.
 */
#include "testing/text_files.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace tarnwick::testing {

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string command_output(const std::string& command) {
  std::string out;
  // The output is read to its end before pclose waits for the command. The exit status is dropped,
  // so a failing command returns whatever it printed.
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out;
}

}  // namespace tarnwick::testing
