#pragma once

#include <QIcon>
#include <QImage>

namespace velbrook {

// The program's icon, a memory card with a note, drawn at any size. The
// window and the installed icon files are all made from this one drawing.
QImage DrawAppIcon(int size);

// The window's icon, at 16 and 32 pixels.
QIcon AppIcon();

}  // namespace velbrook
