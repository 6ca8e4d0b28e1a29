#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/Converter.h"

namespace velbrook {

// Songs' loudness as measured, one line each in a file on the computer's
// disk, so that a later fill reads no song's audio twice to level it. A
// song is known by its path, size and time of change (its key). Several
// processes may add lines; each reads the file once, at its first look, and
// a line it cannot read is measured again. Safe to use from several threads.
class LoudnessStore {
public:
    explicit LoudnessStore(std::filesystem::path file) : file_(std::move(file)) {}

    std::optional<Loudness> Find(const std::string& key);
    // Best effort: what cannot be written is measured again next time.
    void Keep(const std::string& key, const Loudness& loudness);

private:
    void Load();

    const std::filesystem::path file_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::unordered_map<std::string, Loudness> known_;
};

}  // namespace velbrook
