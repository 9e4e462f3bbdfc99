import { useEffect, useRef, type RefObject } from "react";

/** How close to the end still counts as reading the end, in px. */
const END_SLACK_PX = 24;

/**
 * Keeps a conversation at its end while its messages grow (pictures and videos loading), for as long as
 * the reader stays there: a scroll of the reader's own away from the end stops the following, one
 * back to the end starts it again. The caller sets `following` when it scrolls to the end itself.
 */
export function useFollowEnd(
  container: RefObject<HTMLElement | null>,
  end: RefObject<HTMLElement | null>,
): RefObject<boolean> {
  const following = useRef(true);
  useEffect(() => {
    const box = container.current;
    if (!box) return;
    // Only the reader's own input may stop the following; the view's smooth glide passes through
    // positions short of the end too.
    let readerScrolls = false;
    const onIntent = () => (readerScrolls = true);
    const onScroll = () => {
      const atEnd = box.scrollHeight - box.scrollTop - box.clientHeight <= END_SLACK_PX;
      if (atEnd) following.current = true;
      else if (readerScrolls) following.current = false;
    };
    // Pictures and videos grow their messages when their bytes arrive and again when they decode.
    // A message just added is the view's own glide to make; only a known one that grew moves here.
    const heights = new WeakMap<Element, number>();
    const onResized = (entries: ResizeObserverEntry[]) => {
      let grew = false;
      for (const entry of entries) {
        const before = heights.get(entry.target);
        const now = entry.contentRect.height;
        heights.set(entry.target, now);
        if (before !== undefined && now > before) grew = true;
      }
      if (!grew || !following.current) return;
      readerScrolls = false;
      end.current?.scrollIntoView?.({ block: "end" });
    };
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onResized);
    const observeMessages = () =>
      Array.from(box.children).forEach((child) => sizes?.observe(child));
    const added = new MutationObserver(observeMessages);
    observeMessages();
    added.observe(box, { childList: true });
    const intents = ["wheel", "pointerdown", "keydown", "touchstart"] as const;
    intents.forEach((name) => box.addEventListener(name, onIntent, { passive: true }));
    box.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      intents.forEach((name) => box.removeEventListener(name, onIntent));
      box.removeEventListener("scroll", onScroll);
      added.disconnect();
      sizes?.disconnect();
    };
  }, [container, end]);
  return following;
}
