#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/PathMap.h"
#include "platform/SongFacts.h"

namespace velbrook {

// The library's tags in one file on the computer's disk, a line per song,
// known by its host path, size and time of change: a later run stats each
// song and reads only the ones that changed, on several threads. The file
// is written anew (whole, then renamed over the old one) after a scan that
// read a song; a line it cannot read is read from the song again.
class TagCatalog : public SongCatalog {
public:
    using Reader = std::function<SongFacts(const std::string& hostPath)>;

    // `read` is called from several threads at once.
    TagCatalog(const PathMap& paths, std::filesystem::path file, Reader read)
        : paths_(paths), file_(std::move(file)), read_(std::move(read)) {}

    std::vector<SongFacts> FactsOf(const PathStore& songs, const std::function<bool()>& stopped,
                                   const Progress& progress) override;

private:
    struct Known {
        std::int64_t bytes = 0;
        std::int64_t changed = 0;  // nanoseconds of the file's time of change
        SongFacts facts;
    };
    struct Wanted {
        std::size_t index;
        std::string hostPath;
    };

    void Load();
    void Save() const;
    // Reads the wanted songs' tags into `facts`, and keeps them, on worker threads.
    void ReadAll(std::vector<Wanted>& wanted, std::vector<SongFacts>& facts, const std::function<bool()>& stopped,
                 const Progress& progress, std::size_t known);

    const PathMap& paths_;
    const std::filesystem::path file_;
    const Reader read_;
    bool loaded_ = false;
    std::unordered_map<std::string, Known> known_;  // by host path
};

}  // namespace velbrook
