#include "copy_engine/MusicFile.h"

#include "common/PathText.h"

namespace velbrook {

bool IsMusicPath(std::string_view path) {
    if (path.size() < 4) return false;
    const auto ending = path.substr(path.size() - 4);
    return EqualsIgnoringCase(ending, ".mp3") || EqualsIgnoringCase(ending, ".wma");
}

bool IsCompanionName(std::string_view name) { return name.starts_with("._"); }

std::string CompanionName(std::string_view name) {
    std::string companion("._");
    companion.append(name);
    return companion;
}

bool IsSongName(std::string_view name, bool skipCompanions) {
    return IsMusicPath(name) && !(skipCompanions && IsCompanionName(name));
}

std::string NameKey(std::string_view name) {
    // Built by appending: GCC 12 warns falsely about a literal + std::string in release builds.
    std::string key(1, '\\');
    key.append(name);
    return key;
}

}  // namespace velbrook
