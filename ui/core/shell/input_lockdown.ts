type KeyLike = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "shiftKey">;

function letterOf(event: KeyLike): string {
  if (/^[a-z]$/i.test(event.key)) return event.key.toLowerCase();
  // Layouts that give no Latin letter still report the physical key.
  return /^Key[A-Z]$/.test(event.code ?? "") ? event.code.slice(3).toLowerCase() : "";
}

/** Reload, print, new window, view source and developer tools shortcuts stay with the web view. */
export function isLockedShortcut(event: KeyLike): boolean {
  if (event.key === "F5" || event.key === "F12") return true;
  if (!event.ctrlKey && !event.metaKey) return false;
  const letter = letterOf(event);
  if ("rwnpu".includes(letter) && letter !== "") return true;
  return event.shiftKey && (letter === "i" || letter === "j");
}

/** Installed once at start: no context menu, and the locked shortcuts are swallowed. */
export function installInputLockdown(win: Window = window): () => void {
  const onContextMenu = (event: Event) => event.preventDefault();
  const onKeyDown = (event: KeyboardEvent) => {
    if (!isLockedShortcut(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  win.addEventListener("contextmenu", onContextMenu, { capture: true });
  win.addEventListener("keydown", onKeyDown, { capture: true });
  return () => {
    win.removeEventListener("contextmenu", onContextMenu, { capture: true });
    win.removeEventListener("keydown", onKeyDown, { capture: true });
  };
}
