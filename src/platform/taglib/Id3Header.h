#pragma once

#include <tfile.h>

#include <cstdint>

namespace velbrook {

// The size the ID3v2 tag at the file's start gives itself, header and footer
// included; 0 without one, -1 for a header no tag has (a size past the file's
// end among them): such a tag cannot be parsed, whatever a reader makes of it.
std::int64_t DeclaredId3Size(TagLib::File& file);

}  // namespace velbrook
