/*
 * Asks the system for a terminal's width and cuts UTF-8 text to a number of columns. A failed
 * query or a width of zero ends in the 80-column default. The two public functions share no state,
 * so the caller carries the measured width from one to the other.
 */
#include "command_line/TerminalWidth.h"

#include "common/LetterCase.h"

#ifdef _WIN32
#include <io.h>
#include "platform/win32/Win32Headers.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace velbrook {

namespace {

constexpr std::size_t kDefaultColumns = 80;

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::size_t TerminalColumns(std::FILE* stream) {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (!GetConsoleScreenBufferInfo(handle, &info)) return kDefaultColumns;
    // Both edges belong to the window, so 0 to 119 is 120 columns. The visible window is measured,
    // not the screen buffer, which may be wider.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return kDefaultColumns;
    const int columns = size.ws_col;
#endif
    return columns > 0 ? static_cast<std::size_t>(columns) : kDefaultColumns;
}

std::string FitColumns(const std::string& text, std::size_t columns) {
    std::string fitted;
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = NextChar(text, i);
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c >= kRawByteBase;
        const std::size_t width = control ? 1 : IsWide(c) ? 2 : 1;
        // Tested before the character is added: with 5 columns, three wide characters stop after
        // the second at 4 used, since the third would need 6.
        if (used + width > columns) break;
        used += width;
        // Control characters and stray bytes would move the cursor or garble the line.
        if (control) {
            fitted += '?';
        } else {
            fitted.append(text, start, i - start);
        }
    }
    return fitted;
}

}  // namespace velbrook
