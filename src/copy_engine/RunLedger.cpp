/*
 * Lists the names and the sources of the copies in place, both in the order of placing, so equal
 * positions mean the same copy.
 */
#include "copy_engine/RunLedger.h"

namespace velbrook {

std::vector<std::string> RunLedger::WrittenNames() const {
    std::vector<std::string> names;
    names.reserve(written_.size());
    for (const auto& copy : written_) names.push_back(copy.second);
    return names;
}

std::vector<std::string> RunLedger::WrittenSources() const {
    std::vector<std::string> sources;
    sources.reserve(written_.size());
    for (const auto& copy : written_) sources.push_back(copy.first);
    return sources;
}

}  // namespace velbrook
