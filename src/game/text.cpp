#include "game/text.hpp"

#include <algorithm>

namespace tarnwick::game {
namespace {

struct Decoded {
  char32_t code;
  std::size_t length;
};

// Decodes one code point at `pos`. Bytes that cannot start one stand for themselves, so
// text that is not UTF-8 is never read past its end.
Decoded decode_at(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0xC0) return {b0, 1};
  const std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  if (pos + len > s.size()) return {b0, 1};
  char32_t code = b0 & (0xFF >> (len + 1));
  for (std::size_t i = 1; i < len; ++i)
    code = (code << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  return {code, len};
}

// Start of the code point that ends just before `end`.
std::size_t previous_start(std::string_view s, std::size_t end) {
  std::size_t pos = end - 1;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto d = decode_at(text, begin);
    if (!is_unicode_whitespace(d.code)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = previous_start(text, end);
    if (!is_unicode_whitespace(decode_at(text, start).code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool lowercase_contains(std::string_view text, std::string_view needle) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lowered.find(needle) != std::string::npos;
}

}  // namespace tarnwick::game
