#!/usr/bin/python3
"""Prints what the desktop's screen readers are told by TallowMere.

Listens on the AT-SPI bus for the events a reader such as Orca speaks
without the focus moving: an alert or a notification being shown
("object:state-changed:showing" on an object of role alert or
notification), and name changes. One line per event:

    showing alert 'Please enter a title for your entry.'
    showing notification '1 of 12'

Usage: atspi_listen.py SECONDS   (stops after that long)
Run it in a session with an AT-SPI bus (see tools/announcements.sh).
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def describe(source):
    try:
        return source.get_role_name(), source.get_name() or ""
    except GLib.Error:
        return "gone", ""


def on_event(event):
    try:
        app = event.source.get_application()
        if app is None or "tallowmere" not in (app.get_name() or "").lower():
            return
    except GLib.Error:
        return
    role, name = describe(event.source)
    if event.type.startswith("object:state-changed:showing"):
        if event.detail1 == 1 and role in ("alert", "notification"):
            print(f"showing {role} {name!r}", flush=True)
    elif event.type.startswith("object:property-change:accessible-name"):
        print(f"name {role} {name!r}", flush=True)


def main():
    seconds = int(sys.argv[1]) if len(sys.argv) > 1 else 30
    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:showing")
    listener.register("object:property-change:accessible-name")
    print("listening", flush=True)
    GLib.timeout_add_seconds(seconds, lambda: Atspi.event_quit() or False)
    Atspi.event_main()


if __name__ == "__main__":
    main()
