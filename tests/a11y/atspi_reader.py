"""The launcher as a screen reader meets it: its accessible tree on the AT-SPI bus.

Everything here goes through the accessibility bus (pyatspi) and nothing through the page:
what cannot be found, named or focused this way is what a screen-reader user cannot reach.
"""

import time

import pyatspi

# Roles a user operates: each must carry a name, or a screen reader says only its role.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_LIST_BOX,
}
DIALOG_ROLES = {pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT}
# Read out with the controls so that the list says where a user is.
LANDMARK_ROLES = {pyatspi.ROLE_HEADING} | DIALOG_ROLES

APP_NAME = "com.ostrelyn.launcher"


class Timeout(AssertionError):
    pass


def wait_for(what, condition, seconds=30.0, every=0.1):
    """Asks `condition` until it gives something other than None or False."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value is not None and value is not False:
                return value
        except Exception as error:  # an object that went away while it was read
            last_error = error
        time.sleep(every)
    raise Timeout(f"waited {seconds:.0f} s for {what}" + (f" ({last_error})" if last_error else ""))


def states(node):
    return set(node.getState().getStates())


def is_shown(node):
    found = states(node)
    return pyatspi.STATE_SHOWING in found and pyatspi.STATE_VISIBLE in found


CHECKABLE_ROLES = {pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON}


def spoken_states(node):
    """The states a reader says after the name."""
    found = states(node)
    said = []
    if node.getRole() in CHECKABLE_ROLES:
        on = pyatspi.STATE_CHECKED in found or pyatspi.STATE_PRESSED in found
        said.append("checked" if on else "not checked")
    if pyatspi.STATE_SELECTED in found and node.getRole() == pyatspi.ROLE_PAGE_TAB:
        said.append("selected")
    if pyatspi.STATE_EXPANDABLE in found:
        said.append("expanded" if pyatspi.STATE_EXPANDED in found else "collapsed")
    if pyatspi.STATE_REQUIRED in found:
        said.append("required")
    if pyatspi.STATE_SENSITIVE not in found:
        said.append("unavailable")
    return said


def describe(node, with_states=False):
    name = node.name or ""
    text = f"{node.getRoleName()} \u201c{name}\u201d" if name else node.getRoleName()
    said = spoken_states(node) if with_states else []
    return f"{text} ({', '.join(said)})" if said else text


def walk(node, depth=0):
    """Every descendant shown on screen, depth first, in reading order, with its depth.

    GTK's own containers around the web view do not all say they are showing, so the walk goes
    through every object and gives only those that are.
    """
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        try:
            shown = is_shown(child)
        except Exception:
            continue
        if shown:
            yield child, depth
        yield from walk(child, depth + 1)


def launcher_app(pid):
    """The launcher's application object on the bus, once its window is there."""

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == APP_NAME and app.get_process_id() == pid:
                return app
        return None

    return wait_for("the launcher on the accessibility bus", find)


def document(app):
    """The web view's document, where the interface's own tree begins."""

    def find():
        for node, _ in walk(app):
            if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
                return node
        return None

    return wait_for("the web view's document on the bus", find)


def find_all(root, role=None, name=None):
    found = []
    for node, _ in walk(root):
        if role is not None and node.getRole() not in (role if isinstance(role, set) else {role}):
            continue
        if name is not None and (node.name or "").strip().casefold() != name.casefold():
            continue
        found.append(node)
    return found


def wait_for_node(root, what, role=None, name=None, seconds=30.0):
    return wait_for(what, lambda: next(iter(find_all(root, role, name)), None), seconds)


def focused(root):
    """The deepest shown object that has the keyboard focus."""
    last = None
    for node, _ in walk(root):
        if pyatspi.STATE_FOCUSED in states(node):
            last = node
    return last


def screen_reading(root):
    """What a reader lists on the screen: headings, dialogs and every control, in order."""
    lines = []
    for node, _ in walk(root):
        role = node.getRole()
        if role in CONTROL_ROLES or role in LANDMARK_ROLES:
            lines.append(describe(node, with_states=True))
    return lines


def unnamed_controls(root):
    """Shown controls a reader can only call by their role."""
    faults = []
    for node, _ in walk(root):
        role = node.getRole()
        focusable = pyatspi.STATE_FOCUSABLE in states(node)
        if role in (pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID) and focusable:
            faults.append(f"a focusable object without a role (under {describe(node.parent)})")
        elif (role in CONTROL_ROLES or role in DIALOG_ROLES) and not (node.name or "").strip():
            faults.append(f"a {node.getRoleName()} without a name (under {describe(node.parent)})")
    return faults


def activate(node):
    """What a reader's "activate" does: the object's first action (press, click, jump)."""
    actions = node.queryAction()
    if actions.nActions < 1:
        raise AssertionError(f"{describe(node)} offers no action")
    actions.doAction(0)


def grab_focus(node):
    node.queryComponent().grabFocus()
    wait_for(f"the focus on {describe(node)}", lambda: pyatspi.STATE_FOCUSED in states(node), 10)
