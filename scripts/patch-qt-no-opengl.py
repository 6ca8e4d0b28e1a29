#!/usr/bin/env python3
"""Lets Qt 6.4's Windows platform plugin build without OpenGL: its check for
a software OpenGL names OpenGL types under the dynamicgl feature alone.
Run again, it changes nothing."""
import pathlib
import sys

path = pathlib.Path(sys.argv[1]) / "src/plugins/platforms/windows/qwindowswindow.cpp"
text = path.read_text()
old = "static inline bool isSoftwareGl()\n{\n#if QT_CONFIG(dynamicgl)\n"
new = "static inline bool isSoftwareGl()\n{\n#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)\n"
if new not in text:
    if old not in text:
        sys.exit(f"{path}: the expected lines are not there; is this Qt 6.4?")
    path.write_text(text.replace(old, new))
