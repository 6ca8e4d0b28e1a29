/*
 * Splits a wide command line with the system's own parser and converts each argument to UTF-8,
 * giving up on the whole list if one fails.
 */
#include "platform/win32/WideArguments.h"

#include <memory>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Headers.h"

namespace velbrook {

std::optional<std::vector<std::string>> ArgumentsOf(const wchar_t* commandLine) {
    int count = 0;
    // The array and its strings are one block, freed by a single LocalFree on every return.
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> split(::CommandLineToArgvW(commandLine, &count),
                                                                &::LocalFree);
    if (!split) return std::nullopt;
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        auto text = FromWide(split.get()[i]);
        if (!text) return std::nullopt;
        arguments.push_back(std::move(*text));
    }
    return arguments;
}

}  // namespace velbrook
