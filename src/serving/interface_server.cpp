/*
 * Answers requests for interface files out of memory: a lookup from path to packed entry, one zstd
 * decompression, then a MIME type from the extension. The constructor indexes the table once and
 * serve() only reads, so each request decompresses its file anew. The index points into the table
 * passed in, which must therefore outlive the server.
 */
#include "serving/interface_server.hpp"

#include <zstd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tarnwick {

std::string mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},
      {"wasm", "application/wasm"},
  }};
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: in "dir.v2/file" the dot is at 3 and the
  // slash at 6, so the file has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  std::string ext(path.substr(dot + 1));
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return std::string(type);
  }
  return "application/octet-stream";
}

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // The bounds test needs both digits present, so "%2" at the end, like "%zz", is copied as it
    // stands instead of failing. "%20" gives 2 * 16 + 0 = 32, a space.
    if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
      out += static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2]));
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

platform::SchemeResponse not_found() { return {404, "text/plain; charset=utf-8", "Not found", {}}; }

}  // namespace

InterfaceServer::InterfaceServer(std::span<const PackedFile> files, std::string entry_page,
                                 std::string csp)
    : entry_page_(std::move(entry_page)), csp_(std::move(csp)) {
  for (const auto& f : files) files_.emplace(std::string(f.path), &f);
}

platform::SchemeResponse InterfaceServer::serve(const std::string& raw_path) const {
  std::string_view p(raw_path);
  // A missing mark gives npos, the largest value, so min picks whichever mark comes first or
  // leaves the whole path. Cutting before decoding keeps an encoded "%3F" as part of a file name.
  p = p.substr(0, std::min(p.find('?'), p.find('#')));
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  std::string path = p.empty() ? entry_page_ : percent_decode(p);
  auto it = files_.find(path);
  if (it == files_.end()) return not_found();
  const PackedFile& f = *it->second;
  platform::SchemeResponse response;
  response.body.resize(f.size);
  std::size_t n = ZSTD_decompress(response.body.data(), f.size, f.compressed, f.compressed_size);
  // A shorter result would leave zero bytes at the end of the body.
  if (ZSTD_isError(n) || n != f.size) {
    return {500, "text/plain; charset=utf-8", "Damaged packed file: " + path, {}};
  }
  response.mime_type = mime_type_for(path);
  if (path == entry_page_) response.headers.emplace_back("Content-Security-Policy", csp_);
  return response;
}

}  // namespace tarnwick
