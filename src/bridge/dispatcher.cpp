#include "bridge/dispatcher.hpp"

#include <atomic>
#include <cstdio>
#include <exception>
#include <optional>
#include <regex>
#include <string_view>

#include "platform/origin.hpp"

namespace tarnwick {

namespace {

// Deeper than any value the interface stores or sends. Copying or printing a JSON value
// recurses once per level, so a message nested a million levels deep would overflow the
// main thread's stack; such a message is refused before its arguments are touched.
constexpr std::size_t kMaxNesting = 128;

bool nested_too_deeply(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// The id of a request whose text is not valid JSON (a lone surrogate's escape, a cut-off
// text), read from where the page writes it: first. Nothing when it is not there. Every safe
// integer of the page (up to 2^53, 16 digits) is read.
std::optional<Json> leading_request_id(std::string_view text) {
  static const std::regex kLeadingId(R"(^\s*\{\s*"id"\s*:\s*(\d{1,16})\s*[,}])");
  std::match_results<std::string_view::const_iterator> match;
  const std::string_view head = text.substr(0, 64);
  if (!std::regex_search(head.begin(), head.end(), match, kLeadingId)) return std::nullopt;
  return Json(std::stoll(match[1].str()));
}

}  // namespace

std::string host_message_text(const Json& message) {
  return message.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

Dispatcher::Dispatcher(const CommandRegistry& registry, const PermissionSet& permissions,
                       std::string internal_origin, PostToMain post_to_main)
    : registry_(registry),
      permissions_(permissions),
      origin_(std::move(internal_origin)),
      post_to_main_(std::move(post_to_main)) {}

Dispatcher::~Dispatcher() = default;

void Dispatcher::attach_page(std::function<void(const std::string&)> page) {
  page_ = std::make_shared<std::function<void(const std::string&)>>(std::move(page));
  page_attached_ = true;
}

void Dispatcher::detach_page() {
  page_attached_ = false;
  page_.reset();
}

void Dispatcher::send(const Json& message) {
  if (!page_attached_) return;
  post_to_main_([this, text = host_message_text(message)] {
    if (page_ && *page_) (*page_)(text);
  });
}

void Dispatcher::emit(std::string_view event, Json payload) {
  send(Json{{"event", std::string(event)}, {"payload", std::move(payload)}});
}

bool Dispatcher::stop(std::chrono::steady_clock::time_point deadline) {
  // Every queue is emptied before any pool is waited for, so none starts another command.
  game_worker_.drop_queued();
  store_worker_.drop_queued();
  background_.drop_queued();
  const bool game = game_worker_.stop(deadline);
  const bool store = store_worker_.stop(deadline);
  const bool background = background_.stop(deadline);
  return game && store && background;
}

void Dispatcher::on_page_message(const platform::PageMessage& message) {
  if (!message.from_main_frame || !is_internal_document(message.sender_url, origin_)) {
    // No answer: a foreign document learns nothing, not even that the channel exists.
    std::fprintf(stderr, "tarnwick: refused a channel message from %s\n",
                 message.from_main_frame ? message.sender_url.c_str() : "a sub-frame");
    return;
  }
  Json request = Json::parse(message.text, nullptr, /*allow_exceptions=*/false);
  const auto reply_to = [this](Json id) {
    return [this, id = std::move(id)](CommandResult result) {
      if (result.is_ok()) {
        send(Json{{"id", id}, {"ok", true}, {"value", result.value()}});
      } else {
        send(Json{{"id", id}, {"ok", false}, {"error", result.error()}});
      }
    };
  };
  if (request.is_discarded()) {
    // Still answered when its id can be read, or the page would wait for ever.
    if (auto id = leading_request_id(message.text)) {
      reply_to(std::move(*id))(
          CommandResult::fail("malformed request: the message is not valid JSON text"));
      return;
    }
  }
  if (!request.is_object() || !request.contains("id") || !request["id"].is_number()) {
    std::fprintf(stderr, "tarnwick: ignored a channel message without a request id\n");
    return;
  }
  auto reply = reply_to(request["id"]);
  if (nested_too_deeply(message.text)) {
    reply(CommandResult::fail("malformed request: nested deeper than " +
                              std::to_string(kMaxNesting) + " levels"));
    return;
  }
  if (!request.contains("cmd") || !request["cmd"].is_string()) {
    reply(CommandResult::fail("malformed request: `cmd` must be a command name"));
    return;
  }
  const std::string cmd = request["cmd"].get<std::string>();
  if (!permissions_.allows(cmd)) {
    reply(CommandResult::fail(permission_refusal(cmd, permissions_.id)));
    return;
  }
  const CommandRegistry::Entry* command = registry_.find(cmd);
  if (!command) {
    reply(CommandResult::fail("Command " + cmd + " is not available in this build"));
    return;
  }
  Json args = request.contains("args") ? request["args"] : Json::object();
  if (auto checked = check_arguments(*command->declared, args); !checked) {
    reply(CommandResult::fail(checked.error()));
    return;
  }
  run(command->handler, std::move(args),
      [declared = command->declared, reply = std::move(reply)](CommandResult result) {
        if (result.is_ok()) {
          if (auto checked = check_result(*declared, result.value()); !checked) {
            std::fprintf(stderr, "tarnwick: %s\n", checked.error().c_str());
            result = CommandResult::fail(checked.error());
          }
        }
        reply(std::move(result));
      });
}

void Dispatcher::run(const CommandSpec& spec, Json args, Reply reply) {
  // A command body that throws still settles its call, with what went wrong.
  auto body = [&spec, args = std::move(args), reply = std::move(reply)] {
    auto once = std::make_shared<std::atomic<bool>>(false);
    Reply settle = [once, reply](CommandResult result) {
      if (!once->exchange(true)) reply(std::move(result));
    };
    try {
      if (spec.run_async) {
        spec.run_async(args, settle);
      } else {
        settle(spec.run(args));
      }
    } catch (const std::exception& e) {
      settle(CommandResult::fail(spec.name + " failed: " + e.what()));
    } catch (...) {
      settle(CommandResult::fail(spec.name + " failed"));
    }
  };
  switch (spec.thread) {
    case CommandThread::Main:
      post_to_main_(std::move(body));
      break;
    case CommandThread::GameWorker:
      game_worker_.post(std::move(body));
      break;
    case CommandThread::StoreWorker:
      store_worker_.post(std::move(body));
      break;
    case CommandThread::Background:
      background_.post(std::move(body));
      break;
  }
}

}  // namespace tarnwick
