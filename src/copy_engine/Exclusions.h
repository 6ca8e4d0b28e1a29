#pragma once

#include <string>
#include <vector>

#include "common/Wildcard.h"

namespace velbrook {

// The user's exclusion patterns, read once per run: a path is decoded once
// and met by every pattern. Elements are separated by "/"; one without a
// drive ("?:*") is relative to the source folder.
class Exclusions {
public:
    Exclusions() = default;
    Exclusions(const std::string& exclusionText, const std::string& sourceFolder);

    // The patterns of an exclusion text; the source folder's own wildcard
    // characters stand for themselves.
    static std::vector<std::string> Prepare(const std::string& exclusionText, const std::string& sourceFolder);

    bool Excludes(const std::string& path) const;

private:
    std::vector<WildcardPattern> patterns_;
};

}  // namespace velbrook
