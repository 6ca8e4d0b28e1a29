#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velbrook {

// The arguments after the program's name in a wide command line, split as
// Windows splits it, as UTF-8 texts; none when one is not valid UTF-16.
std::optional<std::vector<std::string>> ArgumentsOf(const wchar_t* commandLine);

}  // namespace velbrook
