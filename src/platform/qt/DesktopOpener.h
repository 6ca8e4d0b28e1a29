#pragma once

#include <QString>
#include <string>

namespace velbrook {

// Hands a folder, a file or an address to the desktop's own opener, as one
// argument and never through a shell; false when no opener took it. One
// implementation per host.
bool OpenWithDesktop(const QString& target);

// A host path as the opener takes it: bytes in the locale's encoding on
// Linux, UTF-8 on Windows.
QString FromHostPath(const std::string& hostPath);

}  // namespace velbrook
