import { useEffect, useRef, type RefObject } from "react";

const focusableSelector = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
].join(",");

function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(focusableSelector)).filter(
    (element) => element.tabIndex >= 0 && !element.closest("[inert]"),
  );
}

// Open cards, oldest first: only the top one answers the keyboard and holds the focus.
const openCards: HTMLElement[] = [];
const isTop = (card: HTMLElement) => openCards[openCards.length - 1] === card;

/** Focus is lost when it sits on nothing (the focused control was disabled or removed). */
const focusLost = () => document.activeElement === null || document.activeElement === document.body;

/**
 * The keyboard side of a modal layer. While open it keeps the focus inside the card (also when the
 * focused control is disabled under it, or something behind tries to take it), answers Escape and
 * Tab wherever the focus sits, and on close gives the focus back to the element that had it, or to
 * the page's first control when that one is gone. A control that lost the focus by being disabled
 * gets it back once it is enabled again.
 */
export function useModalFocus(
  cardRef: RefObject<HTMLElement | null>,
  open: boolean,
  onEscape: () => void,
): void {
  const onEscapeRef = useRef(onEscape);
  onEscapeRef.current = onEscape;

  useEffect(() => {
    if (!open) return;
    const card = cardRef.current;
    if (!card) return;
    const previous = document.activeElement as HTMLElement | null;
    openCards.push(card);
    const autoFocus = card.querySelector<HTMLElement>("[data-autofocus]");
    (autoFocus ?? focusables(card).find((element) => !element.dataset.dialogClose) ?? card).focus();

    // The control that lost the focus by being disabled gets it back once it is enabled again.
    let lastInside: HTMLElement | null = null;
    let lostControl: HTMLElement | null = null;
    const recover = () => {
      if (!isTop(card)) return;
      if (focusLost()) {
        lostControl = lastInside;
        card.focus();
      } else if (
        document.activeElement === card &&
        lostControl &&
        lostControl !== card &&
        lostControl.isConnected &&
        !lostControl.matches(":disabled")
      ) {
        lostControl.focus();
        lostControl = null;
      }
    };
    const onCardFocusIn = (event: FocusEvent) => {
      lastInside = event.target as HTMLElement;
    };
    // Browsers differ on whether disabling the focused control fires focusout; the observer covers those that do not.
    const onFocusOut = () => requestAnimationFrame(recover);
    const watch = new MutationObserver(recover);
    watch.observe(card, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["disabled"],
    });

    const onKeyDown = (event: KeyboardEvent) => {
      if (!isTop(card) || event.defaultPrevented) return;
      if (event.key === "Escape") {
        // Whatever sits behind (a panel, the notification centre) must not take this Escape too.
        event.preventDefault();
        event.stopPropagation();
        onEscapeRef.current();
        return;
      }
      // Only Tab and Shift+Tab go round the card; Ctrl+Tab, Alt+Tab and the window's own shortcuts pass.
      if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey)
        trapTab(card, event);
    };
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target as HTMLElement;
      if (!isTop(card) || card.contains(target)) return;
      // A layer drawn over the dialogs (the update overlay) keeps its own focus.
      if (target.closest("[aria-modal=true]") && !openCards.some((open) => open.contains(target)))
        return;
      (focusables(card)[0] ?? card).focus();
    };
    card.addEventListener("focusin", onCardFocusIn);
    card.addEventListener("focusout", onFocusOut);
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      card.removeEventListener("focusin", onCardFocusIn);
      card.removeEventListener("focusout", onFocusOut);
      document.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("focusin", onFocusIn);
      watch.disconnect();
      openCards.splice(openCards.indexOf(card), 1);
      const back =
        previous && previous !== document.body && previous.isConnected
          ? previous
          : firstPageControl();
      back?.focus();
    };
  }, [cardRef, open]);
}

function trapTab(card: HTMLElement, event: KeyboardEvent) {
  const items = focusables(card);
  event.preventDefault();
  if (items.length === 0) {
    card.focus();
    return;
  }
  const at = items.indexOf(document.activeElement as HTMLElement);
  // From outside the card (or the card itself) Tab enters at the first control, Shift+Tab at the last.
  const next =
    at === -1
      ? event.shiftKey
        ? items.length - 1
        : 0
      : (at + (event.shiftKey ? -1 : 1) + items.length) % items.length;
  items[next].focus();
}

/** Where the focus goes when the element that opened a dialog is gone: the page's first control. */
function firstPageControl(): HTMLElement | null {
  const page = document.querySelector<HTMLElement>("main") ?? document.getElementById("root");
  return page ? (focusables(page)[0] ?? null) : null;
}
