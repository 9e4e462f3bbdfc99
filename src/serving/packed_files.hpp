#pragma once
// The interface files compiled into the executable, each compressed with zstd. The table is
// generated at build time from the interface build's output folder.

#include <cstddef>
#include <span>
#include <string_view>

namespace tarnwick {

struct PackedFile {
  std::string_view path;            // relative to the output folder, with "/"
  const unsigned char* compressed;  // one zstd frame
  std::size_t compressed_size;
  std::size_t size;  // once decompressed
};

// Defined by the packed-interface library the executable links (the product's interface,
// or a test page in test builds).
std::span<const PackedFile> packed_interface();

}  // namespace tarnwick
