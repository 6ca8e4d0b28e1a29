#pragma once

#include <string>
#include <string_view>

namespace velbrook {

// A text as a JSON string, quotes included. A byte that is not UTF-8 is
// written as the four characters \xHH; `lossy` is then set.
std::string JsonString(std::string_view text, bool& lossy);

}  // namespace velbrook
