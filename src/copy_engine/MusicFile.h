#pragma once

#include <string_view>

namespace velbrook {

// True for a path that matches "*.mp3" or "*.wma", letter case ignored.
bool IsMusicPath(std::string_view path);

}  // namespace velbrook
