#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reads a window's accessible tree through at-spi, as a screen reader does.

accessible_tree.py TITLE: finds the frame named TITLE and prints one line per object under it
that a screen reader announces: "ROLE<TAB>NAME" for the frame, web documents, headings, push
buttons and links. Exits 77 when at-spi cannot be reached, 1 when no such frame is found.
"""
import sys

try:
    import pyatspi
except ImportError:
    sys.exit(77)

WANTED = {"frame", "document web", "heading", "push button", "link"}


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    try:
        role = node.getRoleName()
        name = node.name or ""
        count = node.childCount
    except Exception:
        return
    if role in WANTED:
        print(f"{role}\t{name}", flush=True)
    for i in range(count):
        try:
            walk(node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass


def main():
    title = sys.argv[1]
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    except Exception:
        sys.exit(77)
    for app in apps:
        if app is None:
            continue
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            if frame is not None and frame.getRoleName() == "frame" and frame.name == title:
                walk(frame)
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
