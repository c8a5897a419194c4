#!/usr/bin/python3
# Another program's window for the drag tests: a GTK 3 window at a screen place that
# takes drops (printing what arrived) or offers text or a file list to drag away.
# Usage: gtk_dnd_peer.py target|source-text|source-uris X Y
# It prints "ready" once mapped and one line per event, and quits after a drop or a
# finished drag. A source of URIs offers those of $PEER_URIS (separated by spaces) when set.
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def quit_soon():
    # After GTK's own answer to the drop has gone out.
    def flushed():
        Gdk.Display.get_default().sync()
        Gtk.main_quit()

    GLib.timeout_add(100, flushed)


def main():
    mode, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(title="peer")
    window.set_default_size(200, 200)
    window.move(x, y)
    area = Gtk.EventBox()
    window.add(area)
    targets = Gtk.TargetList.new([])
    if mode == "target":
        targets.add_text_targets(0)
        targets.add_uri_targets(1)
        area.drag_dest_set(Gtk.DestDefaults.ALL, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
        area.drag_dest_set_target_list(targets)

        def received(widget, context, px, py, data, info, time):
            if info == 1:
                say("uris:" + "|".join(data.get_uris()))
            else:
                say("text:" + (data.get_text() or ""))
            quit_soon()

        area.connect("drag-data-received", received)
    else:
        if mode == "source-uris":
            targets.add_uri_targets(1)
        else:
            targets.add_text_targets(0)
        area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
        area.drag_source_set_target_list(targets)

        def get(widget, context, data, info, time):
            if info == 1:
                data.set_uris(os.environ.get("PEER_URIS", "file:///tmp/from%20gtk.wav").split())
            else:
                data.set_text("from gtk \u00e9", -1)

        def end(widget, context):
            say("end")
            quit_soon()

        area.connect("drag-data-get", get)
        area.connect("drag-end", end)
    window.connect("map-event", lambda *args: say("ready"))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    # Never outlives a test that lost track of it.
    GLib.timeout_add_seconds(20, Gtk.main_quit)
    Gtk.main()


main()
