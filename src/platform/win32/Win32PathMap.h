#pragma once

#include "platform/PathMap.h"

namespace velbrook {

// On Windows a path text is already the host's path.
class Win32PathMap : public PathMap {
public:
    std::optional<std::string> ToHost(const std::string& text) const override {
        if (text.size() < 3 || text[1] != ':' || text[2] != '\\') return std::nullopt;
        return text;
    }
    std::optional<std::string> ToText(const std::string& hostPath) const override { return ToHost(hostPath); }
};

}  // namespace velbrook
