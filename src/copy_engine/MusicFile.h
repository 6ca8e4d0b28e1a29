#pragma once

#include <string>
#include <string_view>

namespace velbrook {

// True for a path that matches "*.mp3" or "*.wma", letter case ignored.
bool IsMusicPath(std::string_view path);

// The key under which a song's name is kept in the run's keyed lists: "\\" and the name.
std::string NameKey(std::string_view name);

}  // namespace velbrook
