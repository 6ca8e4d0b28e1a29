/*
 * Picks the user's locale string from the environment and, separately, maps a POSIX locale name to
 * a Windows locale number.
 */
#include "platform/linux/LocaleId.h"

#include <cstdlib>
#include <map>

namespace velbrook {

std::uint32_t LocaleIdFromName(const std::string& name) {
    static const std::map<std::string, std::uint32_t> ids = {
        {"en_US", 1033}, {"en_GB", 2057}, {"de_DE", 1031}, {"fr_FR", 1036}, {"es_ES", 3082},
        {"it_IT", 1040}, {"ja_JP", 1041}, {"ko_KR", 1042}, {"zh_CN", 2052}, {"zh_TW", 1028},
        {"nl_NL", 1043}, {"pt_BR", 1046}, {"pt_PT", 2070}, {"ru_RU", 1049}, {"sv_SE", 1053},
        {"pl_PL", 1045}, {"da_DK", 1030}, {"fi_FI", 1035}, {"nb_NO", 1044}, {"cs_CZ", 1029},
    };
    // The encoding and modifier are cut off first: "de_DE.UTF-8" becomes "de_DE". With neither,
    // substr gets npos and keeps the whole name.
    const std::string base = name.substr(0, name.find_first_of(".@"));
    const auto found = ids.find(base);
    return found == ids.end() ? 1033 : found->second;
}

std::string UserLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to the empty string counts as unset.
        if (value && *value) return value;
    }
    return {};
}

}  // namespace velbrook
