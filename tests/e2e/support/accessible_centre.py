#!/usr/bin/python3
# Prints the screen position "X Y" of the centre of a showing control, found by its
# accessible name in the process PID, as a screen reader sees it (AT-SPI). Waits up to
# LIMIT seconds for it to appear; exits 1 when it does not.
#
#   accessible_centre.py PID LIMIT NAME [NAME...]
import sys
import time

import pyatspi


def find(node, names, depth=0):
    if node is None or depth > 40:
        return None
    try:
        showing = node.getState().contains(pyatspi.STATE_SHOWING)
        # A hidden page (the other arrangement, with its long lists) hides all it holds.
        if depth > 0 and not showing:
            return None
        if showing and (node.name or "") in names:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if extents.width > 0 and extents.height > 0:
                return extents
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), names, depth + 1)
            if found:
                return found
    except Exception:
        return None
    return None


def main():
    pid, limit, names = int(sys.argv[1]), float(sys.argv[2]), set(sys.argv[3:])
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            extents = find(app, names)
            if extents:
                print(extents.x + extents.width // 2, extents.y + extents.height // 2)
                return 0
        time.sleep(0.2)
    return 1


sys.exit(main())
