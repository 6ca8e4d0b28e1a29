/*
 * Turns the exclusion text into full-path patterns once, then tests each path against them until
 * one matches.
 */
#include "copy_engine/Exclusions.h"

#include "common/PathText.h"

namespace velbrook {

Exclusions::Exclusions(const std::string& exclusionText, const std::string& sourceFolder) {
    for (const auto& pattern : Prepare(exclusionText, sourceFolder)) patterns_.emplace_back(pattern);
}

std::vector<std::string> Exclusions::Prepare(const std::string& exclusionText, const std::string& sourceFolder) {
    std::vector<std::string> patterns;
    if (exclusionText.empty()) return patterns;
    // The folder is escaped before joining, so only the user's own wildcards stay active.
    const std::string prefix = EscapeWildcards(WithTrailingBackslash(sourceFolder));
    std::size_t start = 0;
    while (true) {
        const auto end = exclusionText.find('/', start);
        std::string element = TrimSpaces(exclusionText.substr(start, end == std::string::npos ? end : end - start));
        // With source folder C:\Music, "*.wav" becomes "C:\Music\*.wav", while "D:\Old*" stays as
        // typed.
        if (!WildcardMatch(element, "?:*")) element = prefix + element;
        patterns.push_back(std::move(element));
        // The last element has no "/" after it, so the loop ends only after storing it.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return patterns;
}

bool Exclusions::Excludes(const std::string& path) const {
    if (patterns_.empty()) return false;
    const auto decoded = DecodeForMatch(path);
    for (const auto& pattern : patterns_) {
        if (pattern.Matches(decoded)) return true;
    }
    return false;
}

}  // namespace velbrook
