#pragma once
// The system folder picker: one folder, directories only, no title, no starting folder.

#include <functional>
#include <optional>
#include <string>

namespace tarnwick::platform {

struct FolderPick {
  bool shown = true;                // false: the picker could not be shown (`error` says why)
  std::optional<std::string> path;  // the chosen folder; nothing when the user cancelled
  std::string error;
};

// Opens the picker over `parent` (Window::native_handle, may be null) without blocking the
// event loop and calls `done` once, on the main thread. Main thread only.
void pick_folder(void* parent, std::function<void(FolderPick)> done);

}  // namespace tarnwick::platform
