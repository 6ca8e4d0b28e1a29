#pragma once

#include <tpropertymap.h>

#include <initializer_list>
#include <string>

namespace velbrook {

// TagLib's text as UTF-8.
inline std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }

// The first value of the first of these properties that has one, as UTF-8; empty when none has.
inline std::string FirstProperty(const TagLib::PropertyMap& properties, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto found = properties.find(key);
        if (found != properties.end() && !found->second.isEmpty()) return Utf8(found->second.front());
    }
    return {};
}

}  // namespace velbrook
