// Fifty launchers started at once: exactly one keeps running, the others hand over and
// end with 0, and every link handed over reaches the one that runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "testing/child_process.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_home.hpp"

namespace harness = tarnwick::testing;

namespace {

using harness::Child;
using harness::TempHome;

TEST(FiftyLaunchersAtOnce, OneKeepsRunningAndReceivesEveryLink) {
  TempHome tree;
  tree.apply_to_this_process();
  constexpr int kStarts = 50;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<Child>> starts;
    // Each link carries the round and the index, such as session=2-17, so the set holds fifty
    // distinct entries and a repeated arrival can only mean a double delivery.
    std::set<std::string> links;
    for (int i = 0; i < kStarts; ++i) {
      std::string link =
          "tarnwick://boutique/success?session=" + std::to_string(round) + "-" + std::to_string(i);
      links.insert(link);
      starts.push_back(
          std::make_unique<Child>(std::vector<std::string>{INSTANCE_PROBE, "--flag", link}));
    }
    // Every start but one ends, with 0.
    Child* primary = nullptr;
    // Zero running also ends the wait, so a round in which every launcher quit is reported by the
    // null check on primary below, not as a timeout about too many launchers.
    ASSERT_TRUE(harness::eventually([&] {
      int running = 0;
      for (auto& s : starts)
        if (s->running()) ++running;
      return running <= 1;
    })) << "more than one launcher kept running";
    for (auto& s : starts) {
      if (s->running()) {
        ASSERT_EQ(primary, nullptr);
        primary = s.get();
      } else {
        EXPECT_EQ(s->status(), 0);
      }
    }
    ASSERT_NE(primary, nullptr) << "no launcher kept running";
    ASSERT_EQ(primary->line(), "primary");
    std::set<std::string> received;
    // The count includes the survivor's own link, which the probe prints after taking the lock.
    // The 30 seconds apply to each line, not to the whole batch.
    while (received.size() < links.size()) {
      auto l = primary->line(std::chrono::seconds(30));
      ASSERT_TRUE(l.has_value()) << "received " << received.size() << " of " << links.size()
                                 << " links";
      ASSERT_EQ(l->rfind("link ", 0), 0u) << *l;
      EXPECT_TRUE(received.insert(l->substr(5)).second) << "twice: " << *l;
    }
    EXPECT_EQ(received, links);
    // The probe blocks reading its input and returns 0 once that ends; without this close, wait()
    // would never see it exit.
    primary->close_stdin();
    EXPECT_EQ(primary->wait(), 0);
  }
}

}  // namespace
