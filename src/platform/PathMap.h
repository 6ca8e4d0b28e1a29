#pragma once

#include <optional>
#include <string>

namespace velbrook {

// Turns Windows path texts into host paths and back.
class PathMap {
public:
    virtual ~PathMap() = default;
    // Empty when the text has no drive letter or the letter names no drive.
    virtual std::optional<std::string> ToHost(const std::string& text) const = 0;
    // Empty when no drive holds the path or a name in it cannot be written as a text.
    virtual std::optional<std::string> ToText(const std::string& hostPath) const = 0;
};

// A path text as the user knows it: the host's path where `paths` maps it, else the text.
inline std::string HostPathOf(const PathMap* paths, const std::string& text) {
    if (!paths) return text;
    return paths->ToHost(text).value_or(text);
}

}  // namespace velbrook
