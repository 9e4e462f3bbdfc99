/** A control the focus can go back to: still in the page, enabled and not under an inert layer. */
function canTakeFocus(element: HTMLElement): boolean {
  return element.isConnected && !element.matches(":disabled") && !element.closest("[inert]");
}

/**
 * Some web views (WebView2 among them) give the window back without giving the page's focus back, or
 * give it back without telling the screen reader: the player returns to the launcher and hears
 * nothing. This remembers the focused control when the window is left and, when it is activated
 * again, puts the focus back there, moving it off and on again when the engine left it in place
 * silently, so that the control is announced. An engine that restores the focus itself (a focus
 * event arrives before the next frame) is left alone.
 */
export function installFocusOnActivation(): () => void {
  const win = window;
  const doc = document;
  let remembered: HTMLElement | null = null;
  let refocused = false;
  let pending = 0;

  // Only the window's own focus events count, not a control's that reached the window.
  const fromWindow = (event: Event) => !(event.target instanceof Node);

  const onBlur = (event: Event) => {
    if (!fromWindow(event)) return;
    const active = doc.activeElement;
    remembered = active instanceof HTMLElement && active !== doc.body ? active : null;
  };
  const onFocusIn = () => {
    refocused = true;
  };
  const onFocus = (event: Event) => {
    if (!fromWindow(event)) return;
    refocused = false;
    win.cancelAnimationFrame(pending);
    pending = win.requestAnimationFrame(() => {
      const control = remembered;
      if (refocused || !control || !canTakeFocus(control)) return;
      const active = doc.activeElement;
      if (active === control) control.blur();
      else if (active !== null && active !== doc.body) return;
      control.focus({ preventScroll: true });
    });
  };

  win.addEventListener("blur", onBlur);
  win.addEventListener("focus", onFocus);
  doc.addEventListener("focusin", onFocusIn);
  return () => {
    win.cancelAnimationFrame(pending);
    win.removeEventListener("blur", onBlur);
    win.removeEventListener("focus", onFocus);
    doc.removeEventListener("focusin", onFocusIn);
  };
}
