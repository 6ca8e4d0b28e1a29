#pragma once

#include <string>
#include <unordered_set>

namespace velbrook {

// What was copied to each card and folder, kept on the computer across runs
// so that the next fill brings songs the card has not had.
class CopyHistory {
public:
    virtual ~CopyHistory() = default;
    // The source paths copied under `key`; empty when none are known.
    virtual std::unordered_set<std::string> Copied(const std::string& key) = 0;
    // Replaces what is kept under `key`. Throws std::runtime_error on failure.
    virtual void Keep(const std::string& key, const std::unordered_set<std::string>& copied) = 0;
    virtual void Forget(const std::string& key) = 0;
};

}  // namespace velbrook
