/*
 * Works out an ID3v2 tag's full length from the ten header bytes, moving the file's read position.
 */
#include "platform/taglib/Id3Header.h"

namespace velbrook {

std::int64_t DeclaredId3Size(TagLib::File& file) {
    constexpr unsigned kId3HeaderBytes = 10;
    file.seek(0);
    const TagLib::ByteVector block = file.readBlock(kId3HeaderBytes);
    if (block.size() < kId3HeaderBytes || !block.startsWith("ID3")) return 0;
    const auto header = [&block](int i) { return static_cast<unsigned char>(block[i]); };
    if (header(3) < 2 || header(3) > 4 || header(4) == 0xFF) return -1;
    std::int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (header(i) & 0x80) return -1;
        // Each byte carries seven bits: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, and 267 with the
        // header.
        size = (size << 7) | header(i);
    }
    size += kId3HeaderBytes + ((header(5) & 0x10) ? kId3HeaderBytes : 0);
    return size <= file.length() ? size : -1;
}

}  // namespace velbrook
