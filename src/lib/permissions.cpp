#include "lib/permissions.hpp"

namespace tarnwick {

const PermissionSet& launcher_permissions() {
  static const PermissionSet set{
      "tarnwick-launcher",
      "main",
      {
          // window: minimise, close, start dragging and the drag strip's maximise toggle;
          // no move, resize, show or hide
          "window_minimize",
          "window_close",
          "window_start_dragging",
          "window_toggle_maximize",
          // settings store
          "store_get",
          "store_set",
          "store_delete",
          // dialog: the folder picker only
          "dialog_select_folder",
          // shell: open only
          "shell_open",
          // application information
          "app_get_version",
          // the logs folder in the file manager, for a support ticket
          "app_open_logs_folder",
          // update checker: the three separate steps, not a single download-and-install
          "updater_check",
          "updater_download",
          "updater_install",
          // process: restart only, no exit
          "process_restart",
          // the program's own commands
          "find_nanos_world",
          "check_nanos_world",
          "launch_nanos_world",
          "is_nanos_world_running",
      },
  };
  return set;
}

}  // namespace tarnwick
