#pragma once
// The update commands the interface may call: updater_check, updater_download, updater_install;
// app_report_first_screen, the health mark of this version's start; and
// updater_take_rollback_notice, the version undone at the last start, once (first_start.hpp).
// A download reports its progress on the event "updater-download" (src/bridge/commands.json).

#include <memory>
#include <stop_token>
#include <vector>

#include "bridge/command.hpp"
#include "update/updater.hpp"

namespace tarnwick::update {

// The updater is shared by the commands and lives as long as they do.
std::vector<CommandSpec> update_command_specs(const std::shared_ptr<Updater>& updater,
                                              EventSink& events);

// Built from the preset's settings for the running version; `closing` ends its transfers.
std::vector<CommandSpec> register_update_commands(const std::string& current_version,
                                                  EventSink& events, std::stop_token closing);

}  // namespace tarnwick::update
