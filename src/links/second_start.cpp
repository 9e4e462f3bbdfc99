/*
 * Brings the running window forward first, then emits the other start's kept links, with no event
 * when none were kept.
 */
#include "links/second_start.hpp"

#include "bridge/events.hpp"
#include "links/deep_links.hpp"

namespace tarnwick {

void handle_second_start(platform::Window* window, EventSink& events,
                         const platform::Handover& handover) {
  if (!window) return;
  window->show();
  window->focus();
  auto kept = kept_deep_links(handover.argv);
  if (!kept.empty()) emit::deep_link_urls(events, kept);
}

}  // namespace tarnwick
