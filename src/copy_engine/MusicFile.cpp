#include "copy_engine/MusicFile.h"

#include "common/PathText.h"

namespace velbrook {

bool IsCompanionName(std::string_view name) { return name.starts_with("._"); }

std::string CompanionName(std::string_view name) {
    std::string companion("._");
    companion.append(name);
    return companion;
}

bool IsSongName(std::string_view name, const SongFormats& formats, bool skipCompanions) {
    return formats.IsSong(name) && !(skipCompanions && IsCompanionName(name));
}

std::string NameKey(std::string_view name) {
    // Built by appending: GCC 12 warns falsely about a literal + std::string in release builds.
    std::string key(1, '\\');
    key.append(name);
    return key;
}

}  // namespace velbrook
