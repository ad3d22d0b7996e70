#!/usr/bin/python3
# Reads a running program as a screen reader does (AT-SPI) for end-to-end tests. Waits up
# to LIMIT seconds for what it looks for; exits 1 when it does not appear.
#
#   accessible_probe.py PID LIMIT centre [--checked] [--in-dialog] NAME [NAME...]
#       "X Y": the screen centre of the first showing control named NAME. A NAME ending
#       in "*" matches every name that begins with the rest. With --checked the control
#       must also report the checked state; with --in-dialog only the topmost showing
#       dialog is searched (the window behind it may hold controls of the same name).
#   accessible_probe.py PID LIMIT gone [--in-dialog] NAME [NAME...]
#       "gone" once no showing control matches NAME (as for centre).
#   accessible_probe.py PID LIMIT centre-nth N NAME
#       the same for the Nth (from 1, in reading order) showing control named NAME.
#   accessible_probe.py PID LIMIT centre-prefixed PREFIX
#       the same for the first showing control whose name starts with PREFIX.
#   accessible_probe.py PID LIMIT named-centre NAME
#       "centre" for a name that may also start a longer one ("Pause" and "Pause · 40%").
#   accessible_probe.py PID LIMIT count NAME
#       how many showing controls are named NAME (once there is at least one).
#   accessible_probe.py PID LIMIT named NAME [NAME...]
#       "ROLE<TAB>NAME<TAB>DESCRIPTION" of the first showing node named NAME.
#   accessible_probe.py PID LIMIT prefixed PREFIX
#       the same for the first showing node whose name starts with PREFIX.
#   accessible_probe.py PID LIMIT cells TEXT
#       the children of the showing node whose text is TEXT (the poem view), one a line:
#       "INDEX<TAB>NAME<TAB>X Y<TAB>ACTIVE" (ACTIVE 1 while the voice is on the cell).
#   accessible_probe.py PID LIMIT lit TEXT COUNT
#       samples the active children of that node until COUNT different sets have been
#       seen (or LIMIT passes): "ready" once the node is found, then each new set as
#       "I,J,..." when it appears.
import sys
import time

import pyatspi


def fresh(node):
    # States and names change under us; never answer from the client's cache.
    try:
        node.clear_cache()
    except Exception:
        pass
    return node


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


# The library's rows (thousands) never hold the controls looked for; walking them would
# outlast the limit on a loaded machine. (cells and lit read the poem view's children
# directly.)
LONG_LIST = 200


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield fresh(node)
    # A hidden page (the other arrangement, with its long lists) hides all it holds.
    if depth > 0 and not showing(node):
        return
    try:
        count = node.childCount
    except Exception:
        return
    if count > LONG_LIST:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return None


def first(app, match):
    for node in walk(app):
        try:
            if showing(node) and match(node):
                return node
        except Exception:
            continue
    return None


def matches(name, names):
    return any(name.startswith(n[:-1]) if n.endswith("*") else name == n for n in names)


def checked(node):
    try:
        return node.getState().contains(pyatspi.STATE_CHECKED)
    except Exception:
        return False


def topmost_dialog(app):
    """The last showing dialog in tree order (a layer opened later comes later)."""
    found = None
    for node in walk(app):
        try:
            if node.getRole() == pyatspi.ROLE_DIALOG and showing(node):
                found = node
        except Exception:
            continue
    return found


def options(args):
    """Leading --flags of a command's arguments, and the rest."""
    flags = set()
    while args and args[0].startswith("--"):
        flags.add(args[0])
        args = args[1:]
    return flags, args


def describe(node):
    return "%s\t%s\t%s" % (node.getRoleName(), node.name or "", node.description or "")


def centre_of(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        return None
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def lit_cells(view):
    lit = []
    for i in range(view.childCount):
        child = fresh(view.getChildAtIndex(i))
        if child is not None and child.getState().contains(pyatspi.STATE_ACTIVE):
            lit.append(i)
    return lit


def main():
    pid, limit, command, args = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4:]
    deadline = time.monotonic() + limit
    seen = []
    while time.monotonic() < deadline:
        app = application(pid)
        if app is None:
            time.sleep(0.2)
            continue
        if command in ("centre", "gone"):
            flags, names = options(args)
            root = topmost_dialog(app) if "--in-dialog" in flags else app
            node = root and first(root, lambda n: matches(n.name or "", names)
                                  and ("--checked" not in flags or checked(n)) and centre_of(n))
            if node and command == "centre":
                print("%d %d" % centre_of(node))
                return 0
            if not node and command == "gone":
                print("gone")
                return 0
        elif command == "centre-nth":
            wanted, name = int(args[0]), args[1]
            found = [n for n in walk(app) if showing(n) and (n.name or "") == name and centre_of(n)]
            if len(found) >= wanted:
                print("%d %d" % centre_of(found[wanted - 1]))
                return 0
        elif command == "named-centre":
            node = first(app, lambda n: ((n.name or "") == args[0] or (n.name or "").startswith(args[0] + " "))
                         and centre_of(n))
            if node:
                print("%d %d" % centre_of(node))
                return 0
        elif command == "count":
            found = [n for n in walk(app) if showing(n) and (n.name or "") == args[0]]
            if found:
                print(len(found))
                return 0
        elif command == "centre-prefixed":
            node = first(app, lambda n: (n.name or "").startswith(args[0]) and centre_of(n))
            if node:
                print("%d %d" % centre_of(node))
                return 0
        elif command == "named":
            node = first(app, lambda n: (n.name or "") in args)
            if node:
                print(describe(node))
                return 0
        elif command == "prefixed":
            node = first(app, lambda n: (n.name or "").startswith(args[0]))
            if node:
                print(describe(node))
                return 0
        elif command in ("cells", "lit"):
            view = first(app, lambda n: n.childCount > 0 and text_of(n) == args[0])
            if view and command == "cells":
                for i in range(view.childCount):
                    child = view.getChildAtIndex(i)
                    centre = centre_of(child) or (0, 0)
                    active = child.getState().contains(pyatspi.STATE_ACTIVE)
                    print("%d\t%s\t%d %d\t%d" % (i, child.name or "", centre[0], centre[1], int(active)))
                return 0
            if view:
                print("ready", flush=True)
                # One view; sample it until enough different sets went by.
                while time.monotonic() < deadline:
                    lit = lit_cells(view)
                    if lit and lit not in seen:
                        seen.append(lit)
                        print(",".join(str(i) for i in lit), flush=True)
                        if len(seen) >= int(args[1]):
                            return 0
                    time.sleep(0.02)
                return 1
        else:
            print("unknown command " + command, file=sys.stderr)
            return 2
        time.sleep(0.2)
    return 1


sys.exit(main())
