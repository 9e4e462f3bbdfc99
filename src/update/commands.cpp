/*
 * Wraps one updater in named commands that take JSON arguments and answer with a JSON value or an
 * error message. A check hands out the id that the download and install commands take afterwards,
 * so the three build on each other through the updater they share. Each command holds a shared
 * pointer to that updater, but the event sink is held by reference and must outlive the commands.
 * The remaining two work on the state folder, for the start of a new version and the notice of a
 * rollback.
 */
#include "update/commands.hpp"

#include "bridge/events.hpp"

namespace tarnwick::update {
namespace {

Json found_update_json(const FoundUpdate& found) {
  const auto& r = found.release;
  return Json{{"id", found.id},       {"currentVersion", r.current_version},
              {"version", r.version}, {"date", r.pub_date ? Json(*r.pub_date) : Json(nullptr)},
              {"notes", r.notes},     {"rawJson", r.raw}};
}

// Gives nothing for a value that is no whole number from 0 up. The sign is looked at before the
// conversion, which would otherwise turn -1 into 18446744073709551615.
std::optional<uint64_t> update_id(const Json& args) {
  const auto& id = args.at("id");
  if (!id.is_number_integer() && !id.is_number_unsigned()) return std::nullopt;
  if (id.is_number_integer() && id.get<int64_t>() < 0) return std::nullopt;
  return id.get<uint64_t>();
}

}  // namespace

std::vector<CommandSpec> update_command_specs(const std::shared_ptr<Updater>& updater,
                                              EventSink& events) {
  std::vector<CommandSpec> specs;

  CommandSpec check;
  check.name = "updater_check";
  check.run = [updater](const Json&) {
    auto found = updater->check();
    if (!found) return CommandResult::fail(found.error());
    // Finding no update is a success with the value null, which the page can tell from a failed
    // check.
    return CommandResult::ok(found->has_value() ? found_update_json(**found) : Json(nullptr));
  };
  specs.push_back(std::move(check));

  CommandSpec download;
  download.name = "updater_download";
  download.run = [updater, &events](const Json& args) {
    auto id = update_id(args);
    if (!id) return CommandResult::fail("the update id must be a whole number");
    DownloadEvents sink;
    // The id is copied into each callback and sent with each event, so the page can tell which
    // download the event belongs to.
    sink.started = [&events, id](std::optional<uint64_t> length) {
      emit::updater_download(events, emit::DownloadStarted{*id, length});
    };
    sink.progress = [&events, id](uint64_t chunk) {
      emit::updater_download(events, emit::DownloadProgress{*id, chunk});
    };
    sink.finished = [&events, id] { emit::updater_download(events, emit::DownloadFinished{*id}); };
    // The details go out as events while this call runs; the command's own answer only says
    // whether the download succeeded.
    auto done = updater->download(*id, sink);
    if (!done) return CommandResult::fail(done.error());
    return CommandResult::ok(nullptr);
  };
  specs.push_back(std::move(download));

  CommandSpec install;
  install.name = "updater_install";
  install.run = [updater](const Json& args) {
    auto id = update_id(args);
    if (!id) return CommandResult::fail("the update id must be a whole number");
    auto done = updater->install(*id);
    if (!done) return CommandResult::fail(done.error());
    return CommandResult::ok(nullptr);
  };
  specs.push_back(std::move(install));

  // The page's first screen is painted: this version starts (first_start.hpp).
  CommandSpec first_screen;
  first_screen.name = "app_report_first_screen";
  first_screen.run = [updater](const Json&) {
    const auto& config = updater->config();
    if (config.state_dir.empty())
      return CommandResult::fail("the launcher has no state folder to mark its start in");
    // The mark names the running version, so the start of one version does not pass for that of
    // another.
    auto marked = write_health_mark(config.state_dir, config.current_version);
    if (!marked) return CommandResult::fail(marked.error());
    return CommandResult::ok(nullptr);
  };
  specs.push_back(std::move(first_screen));

  CommandSpec notice;
  notice.name = "updater_take_rollback_notice";
  notice.run = [updater](const Json&) {
    const auto& state_dir = updater->config().state_dir;
    // Without a state folder there is no record to read, so the answer is null, where the
    // first-screen command fails. Taking the notice uses it up: the next call answers null.
    auto version = state_dir.empty() ? std::nullopt : take_rollback_notice(state_dir);
    return CommandResult::ok(version ? Json(*version) : Json(nullptr));
  };
  specs.push_back(std::move(notice));

  return specs;
}

std::vector<CommandSpec> register_update_commands(const std::string& current_version,
                                                  EventSink& events, std::stop_token closing) {
  auto config = default_updater_config(current_version);
  // The stop token has to be in the settings before the updater is made from them, so that closing
  // can end its transfers.
  config.http.stop = std::move(closing);
  return update_command_specs(std::make_shared<Updater>(std::move(config)), events);
}

}  // namespace tarnwick::update
