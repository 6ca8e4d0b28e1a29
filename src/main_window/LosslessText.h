#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace velbrook {

// Path texts are bytes, usually UTF-8 but not always (a folder named in
// Latin-1 on an old disk). These carry every byte through a QString and back:
// a byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80..U+DCFF, which no valid text holds, and turns back into that byte.
QString ToQString(std::string_view bytes);
std::string FromQString(const QString& text);

}  // namespace velbrook
