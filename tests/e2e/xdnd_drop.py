#!/usr/bin/env python3
"""Drops files on an X window as a file manager does, by the XDND protocol (version 5).

usage: xdnd_drop.py WINDOW_ID FILE...   (in the X display of the window; needs python3-xlib)

A drag source of its own: it owns XdndSelection, sends XdndEnter, XdndPosition (at the
window's middle) and, once the window accepts (XdndStatus), XdndDrop; it answers the
window's request for the selection with the files as text/uri-list and waits for
XdndFinished. Exit status 0 when the window took the drop, 1 when it refused it, 2 when it
never answered.
"""
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display, protocol

TIMEOUT = 20


def main():
    target_id = int(sys.argv[1], 0)
    uris = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in sys.argv[2:]).encode()
    d = display.Display()
    atom = lambda name: d.intern_atom(name)  # noqa: E731
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = d.create_resource_object("window", target_id)
    aware = target.get_full_property(atom("XdndAware"), X.AnyPropertyType)
    if not aware:
        print("the window is not XDND-aware", file=sys.stderr)
        return 1
    version = min(5, aware.value[0])
    uri_list = atom("text/uri-list")
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)
    d.flush()

    def send(name, data):
        ev = protocol.event.ClientMessage(window=target, client_type=atom(name), data=(32, data))
        target.send_event(ev, event_mask=0)
        d.flush()

    geo = target.get_geometry()
    pos = target.translate_coords(root, geo.width // 2, geo.height // 2)
    x, y = pos.x, pos.y
    send("XdndEnter", [source.id, version << 24, uri_list, 0, 0])
    send("XdndPosition", [source.id, 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy")])
    deadline = time.time() + TIMEOUT
    dropped = False
    while time.time() < deadline:
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.ClientMessage and ev.client_type == atom("XdndStatus") and not dropped:
                if not ev.data[1][1] & 1:
                    print("the window does not accept the drop", file=sys.stderr)
                    send("XdndLeave", [source.id, 0, 0, 0, 0])
                    return 1
                dropped = True
                send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
            elif ev.type == X.SelectionRequest:
                # The window asks for the files: the list goes on its property.
                reply_prop = ev.property if ev.property != X.NONE else ev.target
                if ev.target == uri_list:
                    ev.requestor.change_property(reply_prop, uri_list, 8, uris)
                else:
                    reply_prop = X.NONE
                notify = protocol.event.SelectionNotify(time=ev.time, requestor=ev.requestor, selection=ev.selection,
                                                        target=ev.target, property=reply_prop)
                ev.requestor.send_event(notify, event_mask=0)
                d.flush()
            elif ev.type == X.ClientMessage and ev.client_type == atom("XdndFinished"):
                return 0 if (version < 5 or ev.data[1][1] & 1) else 1
        time.sleep(0.01)
    print("the window never finished the drop", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
