// The update feed's answer is outside input. A release the host accepts must be newer than
// the running version and must name a package address and its signature.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/feed.hpp"
#include "update/semver.hpp"

using namespace tarnwick::update;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto current = *SemVer::parse("1.0.51");
  for (auto [target, arch] : {std::pair{"linux", "x86_64"}, std::pair{"windows", "x86_64"}}) {
    auto read = read_feed(200, body, target, arch, "1.0.51");
    if (!read) {
      if (read.error().empty()) std::abort();
      continue;
    }
    if (!*read) continue;
    const Release& release = **read;
    auto version = SemVer::parse(release.version);
    if (!version || compare(*version, current) <= 0) std::abort();
    if (release.url.empty() || release.signature.empty()) std::abort();
  }
  // Versions on their own: compare must be antisymmetric.
  if (auto v = SemVer::parse(body)) {
    auto sign = [](int c) { return (c > 0) - (c < 0); };
    if (sign(compare(*v, current)) != -sign(compare(current, *v))) std::abort();
    if (compare(*v, *v) != 0) std::abort();
  }
  return 0;
}
