#pragma once

#include <QIcon>

namespace velbrook {

// The window's icon, drawn at 16 and 32 pixels: a memory card with a note.
QIcon AppIcon();

}  // namespace velbrook
