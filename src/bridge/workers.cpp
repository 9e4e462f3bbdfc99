/*
 * Runs posted tasks on threads that share one queue and one mutex. A worker takes the oldest task,
 * runs it with the mutex free and counts it in running_ meanwhile. Once stopping_ is set, workers
 * leave when the queue is empty: the destructor thus lets queued tasks finish, while stop clears
 * them first.
 */
#include "bridge/workers.hpp"

namespace tarnwick {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (dropping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::drop_queued() {
  std::lock_guard lock(mutex_);
  dropping_ = true;
  tasks_.clear();
}

bool WorkerPool::stop(std::chrono::steady_clock::time_point deadline) {
  drop_queued();
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  if (!idle_.wait_until(lock, deadline, [this] { return running_ == 0; })) return false;
  // The workers need the mutex to see stopping_ and leave, so joining with it held would deadlock.
  lock.unlock();
  for (auto& t : threads_) t.join();
  return true;
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // Counted under the same lock as the removal, so stop cannot miss a task just taken.
      ++running_;
    }
    task();
    task = nullptr;  // what the task holds goes before the pool counts it as ended
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    idle_.notify_all();
  }
}

}  // namespace tarnwick
