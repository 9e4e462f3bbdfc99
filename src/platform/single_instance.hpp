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

// Held by the first instance for the life of the process; dropping it releases the lock.
class SingleInstanceLock {
 public:
  virtual ~SingleInstanceLock() = default;
};

struct SingleInstanceResult {
  enum class Kind {
    Primary,     // this process holds the lock; `lock` is set
    HandedOver,  // another instance runs and has received our Handover: exit 0
    Failed,      // neither worked; `error` says why (the caller decides how to go on)
  };
  Kind kind = Kind::Failed;
  std::unique_ptr<SingleInstanceLock> lock;
  std::string error;
};

// Takes the lock named after `key`, or hands `mine` to the instance holding it.
// `on_second_start` runs in the primary for every later start, on a background thread
// (post to the main thread for anything that touches the window). Only the same user's
// processes can hand over.
SingleInstanceResult acquire_single_instance(const std::string& key, const Handover& mine,
                                             std::function<void(Handover)> on_second_start);

}  // namespace tarnwick::platform
