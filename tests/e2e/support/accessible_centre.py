#!/usr/bin/python3
# Prints the screen position "X Y" of the centre of a showing control, found by its
# accessible name in the process PID, as a screen reader sees it (AT-SPI). Waits up to
# LIMIT seconds for it to appear; exits 1 when it does not. A NAME ending in "*" matches
# every name that begins with the rest. With --checked the control must also report the
# checked state; with --gone the script waits until no such control is showing and
# prints nothing; with --in-dialog only the topmost showing dialog is searched (the
# window behind a dialog may hold controls of the same name).
#
#   accessible_centre.py [--checked | --gone] [--in-dialog] PID LIMIT NAME [NAME...]
import sys
import time

import pyatspi


def matches(name, names):
    return any(name.startswith(n[:-1]) if n.endswith("*") else name == n for n in names)


def find(node, names, checked, depth=0):
    if node is None or depth > 40:
        return None
    try:
        state = node.getState()
        showing = state.contains(pyatspi.STATE_SHOWING)
        # A hidden page (the other arrangement, with its long lists) hides all it holds.
        if depth > 0 and not showing:
            return None
        if showing and matches(node.name or "", names) \
                and (not checked or state.contains(pyatspi.STATE_CHECKED)):
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if extents.width > 0 and extents.height > 0:
                return extents
        # The library's rows (thousands) never hold the controls looked for.
        if node.childCount > 200:
            return None
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), names, checked, depth + 1)
            if found:
                return found
    except Exception:
        return None
    return None


def dialogs(node, found, depth=0):
    """The showing dialogs under node, in tree order (a layer opened later comes later)."""
    if node is None or depth > 40:
        return found
    try:
        if not node.getState().contains(pyatspi.STATE_SHOWING) and depth > 0:
            return found
        if node.getRole() == pyatspi.ROLE_DIALOG:
            found.append(node)
        if node.childCount > 200:
            return found
        for i in range(node.childCount):
            dialogs(node.getChildAtIndex(i), found, depth + 1)
    except Exception:
        pass
    return found


def main():
    args = sys.argv[1:]
    checked = gone = in_dialog = False
    while args and args[0] in ("--checked", "--gone", "--in-dialog"):
        checked = checked or args[0] == "--checked"
        gone = gone or args[0] == "--gone"
        in_dialog = in_dialog or args[0] == "--in-dialog"
        args = args[1:]
    pid, limit, names = int(args[0]), float(args[1]), args[2:]
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        extents = None
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            roots = [app]
            if in_dialog:
                shown = dialogs(app, [])
                roots = shown[-1:]
            for root in roots:
                extents = find(root, names, checked)
            if extents:
                break
        if gone and not extents:
            return 0
        if extents and not gone:
            print(extents.x + extents.width // 2, extents.y + extents.height // 2)
            return 0
        time.sleep(0.2)
    return 1


sys.exit(main())
