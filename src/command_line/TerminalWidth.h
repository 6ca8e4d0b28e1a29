#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace velbrook {

// The columns of the terminal a stream writes to; 80 when it is none or will not say.
std::size_t TerminalColumns(std::FILE* stream);

// The text cut to fit `columns` of a terminal: a wide (East Asian) character
// takes two, a control character is shown as '?', and no character is cut in half.
std::string FitColumns(const std::string& text, std::size_t columns);

}  // namespace velbrook
