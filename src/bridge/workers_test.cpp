#include "bridge/workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tarnwick {
namespace {

using Clock = std::chrono::steady_clock;

TEST(WorkerPool, StoppingDropsQueuedTasksAndWaitsForTheRunningOneOnlyUntilTheDeadline) {
  struct Case {
    const char* name;
    bool running_task_ends;  // the running task ends before the deadline
  };
  for (const Case& c : {Case{"ends in time", true}, Case{"still running", false}}) {
    SCOPED_TRACE(c.name);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::atomic<int> queued_ran{0};
    auto pool = std::make_unique<WorkerPool>(1);
    pool->post([&started, released] {
      started.set_value();
      released.wait();
    });
    for (int i = 0; i < 3; ++i) pool->post([&queued_ran] { ++queued_ran; });
    started.get_future().wait();
    if (c.running_task_ends) {
      // Released before the stop, the worker could take a queued task first: empty the queue
      // now (the other case leaves the dropping to stop itself).
      pool->drop_queued();
      release.set_value();
    }

    EXPECT_EQ(pool->stop(Clock::now() + std::chrono::milliseconds(c.running_task_ends ? 5000 : 50)),
              c.running_task_ends);
    pool->post([&queued_ran] { ++queued_ran; });    // after the stop: dropped too
    if (!c.running_task_ends) release.set_value();  // lets the late task end, so the pool can go
    pool.reset();
    EXPECT_EQ(queued_ran, 0);
  }
}

}  // namespace
}  // namespace tarnwick
