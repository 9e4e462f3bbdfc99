"""The real launcher used the way a screen reader uses it, through the accessibility bus only.

Run inside a private session bus under a virtual display (`make test-a11y` does so):
    dbus-run-session -- xvfb-run -a python3 tests/a11y/screen_reader_journey.py

The launcher (the WebKitGTK host of the dev build, or TARNWICK_HOST_EXE) starts against the
stand-in API with a temporary HOME. The journey finds every field and control by the name the
bus gives it, types with the keyboard, and reads each screen out: sign-in, the hub, the shop, a
pack's dialog, the tickets and the settings. It fails when a shown control has no name or no
role, when the dialog is not exposed as a named dialog, or when Escape does not close it and
give the focus back to the control that opened it.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

import pyatspi

from atspi_reader import (
    DIALOG_ROLES,
    activate,
    describe,
    document,
    find_all,
    focused,
    grab_focus,
    launcher_app,
    screen_reading,
    states,
    unnamed_controls,
    wait_for,
)

REPO = Path(__file__).resolve().parents[2]
LAUNCHER = Path(os.environ.get("TARNWICK_HOST_EXE", REPO / "build/dev/src/app/tarnwick"))
# The dev build carries its web API address inside it (the interface and its content security
# policy), so the stand-in listens there; a build made for another port names it here.
API_PORT = int(os.environ.get("TARNWICK_HOST_API_PORT", "8787"))
ALINE = {"email": "aline@tarnwick.test", "password": "aline-dev-2026"}
BUTTONS = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_LINK}


class World:
    """A temporary HOME, the stand-in API on loopback and the launcher, ended in reverse order."""

    def __init__(self):
        self.home = Path(tempfile.mkdtemp(prefix="tarnwick-a11y-"))
        self.env = {
            **os.environ,
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_STATE_HOME": str(self.home / ".local/state"),
            "XDG_RUNTIME_DIR": str(self.home / "run"),
        }
        # The bridge between GTK and the bus must load: a test machine often turns it off.
        self.env.pop("NO_AT_BRIDGE", None)
        (self.home / "run").mkdir(mode=0o700)
        self.children = []

    def start_api(self):
        node = shutil.which("node") or str(REPO / "tools/node/bin/node")
        log = open(self.home / "devapi.log", "w+")
        api = subprocess.Popen(
            [node, "--import", "tsx", "src/main.ts", "--port", str(API_PORT), "--queue-tick", "0"],
            cwd=REPO / "devapi",
            env={
                **self.env,
                "XDG_CONFIG_HOME": str(self.home / "devapi/config"),
                "XDG_DATA_HOME": str(self.home / "devapi/data"),
            },
            stdout=log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        self.children.append(api)

        def listening():
            if api.poll() is not None:
                raise SystemExit(f"the stand-in API ended:\n{(self.home / 'devapi.log').read_text()}")
            return re.search(r"^DEVAPI_LISTENING (\S+)$", (self.home / "devapi.log").read_text(), re.M)

        wait_for("the stand-in API", listening, 60)

    def start_launcher(self):
        if not LAUNCHER.exists():
            raise SystemExit(f"no launcher at {LAUNCHER}: run make host")
        self.launcher_log = self.home / "launcher.log"
        launcher = subprocess.Popen(
            [str(LAUNCHER)],
            env=self.env,
            stdout=open(self.launcher_log, "w"),
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        self.children.append(launcher)
        return launcher

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                os.killpg(child.pid, signal.SIGTERM)
                try:
                    child.wait(20)
                except subprocess.TimeoutExpired:
                    os.killpg(child.pid, signal.SIGKILL)
                    child.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class Keyboard:
    """The keys a player presses, sent to the launcher's window (XTest, through xdotool)."""

    def __init__(self, pid):
        def window():
            found = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                capture_output=True,
                text=True,
            ).stdout.split()
            return found[0] if found else None

        self.window = wait_for("the launcher's window on the display", window)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "5", text], check=True)

    def press(self, key):
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)


class Journey:
    def __init__(self, app, keyboard):
        self.app = app
        self._doc = None
        self.keyboard = keyboard
        self.faults = []

    @property
    def doc(self):
        """The web view's document, found again when the one held went away: the page's first
        document can belong to a web process the engine replaces while the launcher starts."""
        try:
            if self._doc is not None and self._doc.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
                return self._doc
        except Exception:
            pass
        self._doc = document(self.app)
        return self._doc

    def read(self, screen, root=None):
        """Prints what a reader finds on the screen and notes every control it cannot name."""
        root = root or self.doc
        lines = screen_reading(root)
        print(f"\n== {screen}: {len(lines)} items")
        for line in lines:
            print(f"   {line}")
        self.faults += [f"{screen}: {fault}" for fault in unnamed_controls(root)]

    def control(self, name, roles=BUTTONS, root=None):
        return wait_for(
            f"a control named \u201c{name}\u201d",
            lambda: next(iter(find_all(root or self.doc, roles, name)), None),
        )

    def sign_in(self):
        wait_for(
            "the sign-in screen",
            lambda: find_all(self.doc, pyatspi.ROLE_HEADING, "Se connecter") or None,
            90,
        )
        self.read("sign-in")
        self.type_into(self.control("Adresse email", {pyatspi.ROLE_ENTRY}), ALINE["email"])
        self.type_into(self.control("Mot de passe", {pyatspi.ROLE_PASSWORD_TEXT}), ALINE["password"])
        self.keyboard.press("Return")

    def type_into(self, field, text):
        """Types into a field and waits until the page holds every key: the keys travel through
        the display and the focus through the bus, so a busy page could otherwise take the next
        field's focus before the last keys and type them there."""
        grab_focus(field)
        self.keyboard.type(text)
        wait_for(
            f"{len(text)} characters in {describe(field)}",
            lambda: field.queryText().characterCount == len(text),
            10,
        )

    def arrive(self, screen, arrived):
        wait_for(f"the {screen}", arrived, 60)
        self.read(screen)

    def go_to(self, entry, screen, arrived):
        """Activates a sidebar entry by its name, as a reader's activate key does."""
        activate(self.control(entry))
        self.arrive(screen, arrived)

    def heading(self, text):
        # wait_for takes any value but None and False as met: an empty list is not.
        return lambda: find_all(self.doc, pyatspi.ROLE_HEADING, text) or None

    def product_dialog(self):
        """A pack's dialog from the keyboard: exposed as a named dialog, closed by Escape."""
        # The first pack's card: its title, then its "Offrir" and "Ajouter" buttons.
        pack = next(b for b in find_all(self.doc, pyatspi.ROLE_PUSH_BUTTON) if b.name.endswith("Quillets"))
        opener = self.control("Ajouter", {pyatspi.ROLE_PUSH_BUTTON})
        grab_focus(opener)
        self.keyboard.press("Return")
        dialog = wait_for("a dialog", lambda: next(iter(find_all(self.doc, DIALOG_ROLES)), None))
        # Without a name of its own WebKit names a dialog after its first heading ("500"), which
        # says nothing of what it is: it must carry the pack's name.
        if dialog.name != pack.name:
            self.faults.append(f"shop: the pack's dialog is named \u201c{dialog.name}\u201d, not \u201c{pack.name}\u201d")
        print(f"\n   opened from {describe(opener)}: {describe(dialog)}")
        inside = focused(dialog)
        if inside is None:
            self.faults.append("shop: the focus did not move into the pack's dialog")
        else:
            print(f"   focus inside it on {describe(inside)}")
        self.read("a pack's dialog", dialog)

        self.keyboard.press("Escape")
        wait_for("the dialog closed by Escape", lambda: not find_all(self.doc, DIALOG_ROLES), 10)
        try:
            wait_for("the focus back on its opener", lambda: pyatspi.STATE_FOCUSED in states(opener), 5)
            print(f"   Escape closed it; focus back on {describe(opener)}")
        except AssertionError:
            now = focused(self.doc)
            self.faults.append(
                "shop: after Escape the focus is on "
                + (describe(now) if now else "nothing")
                + f", not on the {describe(opener)} that opened the dialog"
            )


def main():
    world = World()
    try:
        world.start_api()
        launcher = world.start_launcher()
        app = launcher_app(launcher.pid)
        journey = Journey(app, Keyboard(launcher.pid))

        journey.sign_in()
        journey.arrive("hub", lambda: find_all(journey.doc, BUTTONS, "Boutique") or None)
        journey.go_to("Boutique", "shop", journey.heading("Quillets et cadeaux"))
        journey.product_dialog()
        journey.go_to("Tickets", "tickets", journey.heading("Support"))
        journey.go_to("Paramètres", "settings", journey.heading("Paramètres"))

        if journey.faults:
            print("\nFAILED: what a screen-reader user cannot use")
            for fault in journey.faults:
                print(f" - {fault}")
            return 1
        print("\nevery shown control has a name and a role; the dialog is named; Escape gives the focus back")
        return 0
    except BaseException:
        log = getattr(world, "launcher_log", None)
        if log and log.exists():
            print("\nthe launcher's output:\n" + log.read_text()[-4000:], file=sys.stderr)
        for kept in sorted(world.home.glob(".local/state/*/logs/*.log")):
            print(f"\nthe launcher's log ({kept.name}):\n" + kept.read_text()[-6000:], file=sys.stderr)
        api_log = world.home / "devapi.log"
        if api_log.exists():
            print("\nthe stand-in API's output:\n" + api_log.read_text()[-4000:], file=sys.stderr)
        raise
    finally:
        world.close()


if __name__ == "__main__":
    sys.exit(main())
