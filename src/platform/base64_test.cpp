/*
 * Round trips cover each remainder of length modulo three and bytes that are not text; then come
 * refused forms and wrapped text.
 */
#include "platform/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::platform {
namespace {

TEST(Base64, RoundTripsAndRefusesMalformedText) {
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba",
                                                       "foobar", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(*base64_decode(base64_encode(s)), s);
  // "Zh==" is "Zg==" with a leftover bit set.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "Zh=="})
    EXPECT_FALSE(base64_decode(bad)) << bad;
  EXPECT_EQ(*base64_decode("Zm9v\nYmFy\r\n"), "foobar");
}

}  // namespace
}  // namespace tarnwick::platform
