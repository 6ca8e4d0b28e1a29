/*
 * Works on path texts alone, cutting at backslashes and comparing names by their upper-cased
 * characters, without asking the disk. The functions keep no state, and the texts they return are
 * copies that may outlive the views passed in.
 */
#include "common/PathText.h"

#include "common/LetterCase.h"

namespace velbrook {

std::string GetFileName(std::string_view path) {
    const auto slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DriveRootOf(char letter) { return std::string(1, letter) + ":\\"; }

// The first two characters are taken as they are, so the path must begin with a drive letter and a
// colon.
std::string DriveRoot(std::string_view path) { return std::string(path.substr(0, 2)) + "\\"; }

std::string WithTrailingBackslash(std::string_view folder) {
    std::string text(folder);
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

std::string TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string WithoutWindowsExtension(std::string_view fileName) {
    constexpr std::string_view kExe = ".exe";
    // The strict size test leaves a name that is just ".exe" whole instead of making it empty.
    const bool exe =
        fileName.size() > kExe.size() && EqualsIgnoringCase(fileName.substr(fileName.size() - kExe.size()), kExe);
    return std::string(exe ? fileName.substr(0, fileName.size() - kExe.size()) : fileName);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, k = 0;
    // Each text has its own index, because the two cases of a letter may differ in their number of
    // bytes. A text that runs out first makes the two unequal.
    while (i < a.size() && k < b.size()) {
        if (UpperCase(NextChar(a, i)) != UpperCase(NextChar(b, k))) return false;
    }
    return i == a.size() && k == b.size();
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    std::size_t i = 0, k = 0;
    // An empty prefix skips the loop and so matches any text.
    while (k < prefix.size()) {
        if (i == text.size() || UpperCase(NextChar(text, i)) != UpperCase(NextChar(prefix, k))) return false;
    }
    return true;
}

std::optional<std::vector<std::string>> NamesBelow(std::string_view path, std::string_view folder) {
    // This comparison is exact, letter case included, unlike the two functions above.
    if (!path.starts_with(folder) || path.size() == folder.size()) return std::nullopt;
    std::vector<std::string> names;
    // With the folder "E:\", the path "E:\Music\a.mp3" gives "Music" and "a.mp3". A backslash at
    // the path's end leaves an empty last name, which gives none.
    for (std::size_t start = folder.size();;) {
        const auto end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        names.emplace_back(name);
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

}  // namespace velbrook
