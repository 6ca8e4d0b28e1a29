#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LetterCase.h"

namespace velbrook {

// The characters after the last backslash (the whole text when there is none).
std::string GetFileName(std::string_view path);

// The root folder text of a drive letter: 'E' gives "E:\\".
std::string DriveRootOf(char letter);
// The root of the drive a path text names, as in "E:\\".
std::string DriveRoot(std::string_view path);

// The folder text with a backslash appended unless it already ends in one.
std::string WithTrailingBackslash(std::string_view folder);

// The names that lead from `folder` (a text ending in a backslash) down to
// `path`; none when the path does not lie below the folder or holds an empty,
// "." or ".." name.
std::optional<std::vector<std::string>> NamesBelow(std::string_view path, std::string_view folder);

// The text without the spaces at both ends; tabs and line breaks stay.
std::string TrimSpaces(std::string_view text);

// The file name without a ".exe" ending; any other ending ("velbrook-1.0") is
// part of the name.
std::string WithoutWindowsExtension(std::string_view fileName);

// Letter case ignored, for letters of every script (see LetterCase.h), as the
// window's own text comparisons and the card's file system do.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace velbrook
