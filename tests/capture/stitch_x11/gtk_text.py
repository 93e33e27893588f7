#!/usr/bin/python3
# A GTK 3 text editor window for the scrolling tests: a menu bar, a tool bar, a text view
# in a scrolled window with a classic scroll bar and a status bar, all drawn in one X
# window. Arguments: FILE X Y W H [end] ("end": the view starts at the document's end).
# When shown it prints "READY <window> <text area x y w h> <scroll bar x y w h>".
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk, Pango  # noqa: E402


def main():
    path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    end = len(sys.argv) > 6 and sys.argv[6] == "end"
    win = Gtk.Window(title="gtk text")
    win.connect("destroy", Gtk.main_quit)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    menu = Gtk.MenuBar()
    for name in ("File", "Edit", "View"):
        menu.append(Gtk.MenuItem(label=name))
    box.pack_start(menu, False, False, 0)
    tools = Gtk.Toolbar()
    for name in ("Open", "Save"):
        tools.insert(Gtk.ToolButton(label=name), -1)
    box.pack_start(tools, False, False, 0)
    scrolled = Gtk.ScrolledWindow()
    scrolled.set_overlay_scrolling(False)
    scrolled.set_policy(Gtk.PolicyType.AUTOMATIC, Gtk.PolicyType.ALWAYS)
    view = Gtk.TextView()
    view.set_monospace(True)
    view.modify_font(Pango.FontDescription("Monospace 10"))
    with open(path, encoding="utf-8") as f:
        view.get_buffer().set_text(f.read())
    scrolled.add(view)
    box.pack_start(scrolled, True, True, 0)
    status = Gtk.Statusbar()
    status.push(0, "ready")
    box.pack_start(status, False, False, 0)
    win.add(box)
    win.move(x, y)
    win.resize(w, h)
    win.show_all()

    def report():
        if end:
            buf = view.get_buffer()
            buf.place_cursor(buf.get_end_iter())
            adj = scrolled.get_vadjustment()
            adj.set_value(adj.get_upper() - adj.get_page_size())
        text = view.get_window(Gtk.TextWindowType.TEXT)
        _, tx, ty = text.get_origin()
        bar = scrolled.get_vscrollbar()
        a = bar.get_allocation()  # within the window the bar draws in
        _, bx, by = bar.get_window().get_origin()
        bx += a.x
        by += a.y
        print("READY %d %d %d %d %d %d %d %d %d" % (
            win.get_window().get_xid(), tx, ty, text.get_width(), text.get_height(),
            bx, by, a.width, a.height), flush=True)
        return False

    GLib.timeout_add(700, report)
    Gtk.main()


main()
