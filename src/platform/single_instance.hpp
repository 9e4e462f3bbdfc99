#pragma once
// One launcher per user: the first start holds a lock keyed by the bundle identifier; a
// later start hands its command line and working directory to it and ends.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

  static SingleInstanceResult primary(std::unique_ptr<SingleInstanceLock> lock, bool took_over);
  static SingleInstanceResult handed_over();
  static SingleInstanceResult unanswered(std::string how);
  static SingleInstanceResult failed(std::string why);
};

// The hand-over, the same on both systems: one JSON message {"argv": [...], "cwd": "..."}
// of at most kMaxHandoverBytes, and how long either side waits for the other.
inline constexpr std::size_t kMaxHandoverBytes = 1 << 20;
inline constexpr std::chrono::seconds kHandoverTimeout{5};
// Text that is not UTF-8 is replaced rather than refused: the hand-over still happens.
std::string handover_message(const Handover& handover);
// Nothing unless `text` is such a message.
std::optional<Handover> parse_handover_message(std::string_view text);

// Takes the lock named after `key`, or hands `mine` to the instance holding it.
// `on_second_start` runs in the primary for every later start, on a background thread
// (post to the main thread for anything that touches the window). Only the same user's
// processes can hand over.
SingleInstanceResult acquire_single_instance(const std::string& key, const Handover& mine,
                                             std::function<void(Handover)> on_second_start);

}  // namespace tarnwick::platform
