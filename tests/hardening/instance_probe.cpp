// Starts as the launcher does: takes the per-user lock or hands its command line to the
// instance that holds it. The holder prints "primary", then one "link <url>" line for
// every deep link a later start hands over (its own included), until stdin closes.
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "links/deep_links.hpp"
#include "platform/identity.hpp"
#include "platform/single_instance.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::mutex out;
  auto print_links = [&out](const std::vector<std::string>& a) {
    std::lock_guard lock(out);
    for (const auto& link : tarnwick::kept_deep_links(a)) std::printf("link %s\n", link.c_str());
    std::fflush(stdout);
  };
  auto acquired = tarnwick::platform::acquire_single_instance(
      std::string(tarnwick::kBundleId), tarnwick::platform::Handover{args, "/"},
      [&](tarnwick::platform::Handover handover) { print_links(handover.argv); });
  switch (acquired.kind) {
    case tarnwick::platform::SingleInstanceResult::Kind::HandedOver:
      return 0;
    case tarnwick::platform::SingleInstanceResult::Kind::Unanswered:
    case tarnwick::platform::SingleInstanceResult::Kind::Failed:
      std::fprintf(stderr, "lock failed: %s\n", acquired.error.c_str());
      return 2;
    case tarnwick::platform::SingleInstanceResult::Kind::Primary:
      break;
  }
  {
    std::lock_guard lock(out);
    std::printf("primary\n");
    std::fflush(stdout);
  }
  print_links(args);
  char c;
  while (::read(0, &c, 1) > 0) {}
  return 0;
}
