#pragma once
// Worker threads for commands that must not hold the main thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick {

// `threads` workers taking tasks from one queue; with one thread, tasks run one at a time
// in posting order. The destructor finishes the queued tasks, then joins.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task);

  // Drops the queued tasks and any posted later; running ones go on.
  void drop_queued();
  // The process is ending: drops the queued tasks (and any posted later) and waits until
  // `deadline` for the running ones. True when every worker has ended; false leaves the
  // late ones running, and the caller must then end the process without destroying the pool.
  bool stop(std::chrono::steady_clock::time_point deadline);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  unsigned running_ = 0;
  bool stopping_ = false;
  bool dropping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarnwick
