#pragma once
// One launcher per user: the first start holds a lock keyed by the bundle identifier; a
// later start hands its command line and working directory to it and ends.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::platform {

struct Handover {
  std::vector<std::string> argv;  // program path first, then every argument
  std::string cwd;
};

// Held by the first instance for the life of the process; dropping it releases the lock at
// once, without waiting for a hand-over in progress.
class SingleInstanceLock {
 public:
  virtual ~SingleInstanceLock() = default;
};

struct SingleInstanceResult {
  enum class Kind {
    Primary,     // this process holds the lock; `lock` is set
    HandedOver,  // another instance runs and has received our Handover: exit 0
    Unanswered,  // another instance holds the lock but did not take our Handover; `error` says how
    Failed,      // the lock could not be taken nor handed to; `error` says why
  };
  Kind kind = Kind::Failed;
  std::unique_ptr<SingleInstanceLock> lock;
  // Primary only: the lock was left by an instance that ended without letting go (it died),
  // so the Handover meant for it is this start's own to handle.
  bool took_over = false;
  std::string error;
};

// Takes the lock named after `key`, or hands `mine` to the instance holding it.
// `on_second_start` runs in the primary for every later start, on a background thread
// (post to the main thread for anything that touches the window). Only the same user's
// processes can hand over.
SingleInstanceResult acquire_single_instance(const std::string& key, const Handover& mine,
                                             std::function<void(Handover)> on_second_start);

}  // namespace tarnwick::platform
