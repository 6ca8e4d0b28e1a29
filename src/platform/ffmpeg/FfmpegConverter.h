#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Converter.h"
#include "platform/PathMap.h"
#include "platform/common/ConversionCache.h"
#include "platform/common/LoudnessStore.h"

namespace velbrook {

// The converter of the program: FFmpeg's libraries over the host's paths,
// with the converted songs kept in a cache folder on the computer.
class FfmpegConverter : public Converter {
public:
    // `cacheFolder` is a host path in UTF-8.
    FfmpegConverter(const PathMap& paths, const std::string& cacheFolder)
        : paths_(paths),
          cache_(PathFromUtf8(cacheFolder)),
          loudness_(PathFromUtf8(cacheFolder).parent_path() / "loudness.txt") {}

    std::string Codec(const std::string& source) override;
    double Seconds(const std::string& source) override;
    TrackTag Track(const std::string& source) override;
    std::optional<ConvertedSong> Cached(const std::string& source, const ConversionSettings& settings) override;
    std::unique_ptr<ConversionJob> Prepare(const std::string& source, const ConversionSettings& settings,
                                           std::span<const std::string> album) override;
    std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string& source, const ConversionSettings& settings,
                                                      std::span<const std::string> album) override;
    // The gain that brings the song, or its album, to the settings'
    // loudness, each song measured once for good; runs on any thread.
    ConvertedSong::Level LevelOf(const std::string& hostSource, const std::vector<std::string>& hostAlbum,
                                 const ConversionSettings& settings, const std::atomic<bool>& cancel);
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string& source,
                                                   const ConversionSettings& settings) override;

private:
    std::string HostPath(const std::string& source) const;
    std::vector<std::string> HostPaths(std::span<const std::string> sources) const;
    // What a conversion's file is kept under: the song's key and the settings.
    static std::string KeyOf(const std::string& hostSource, const ConversionSettings& settings);
    // The text of the folder of converted songs.
    std::string FolderText();
    Loudness Measured(const std::string& hostSource, const std::atomic<bool>& cancel);
    ConvertedSong Song(ConversionCache::Entry entry) const;
    // As PreparePlayerTag's job makes it, on any thread.
    std::optional<CardTag> PlayerTagOf(const std::string& host, const ConversionSettings& settings);
    // The cover within `art`: fitted once a run in memory, and once for good
    // on the computer's disk beside the converted songs.
    std::string FittedCover(std::string_view picture, const ArtLimits& art, std::int64_t cacheBytes);
    std::optional<std::string> KeptBytes(const std::string& key);
    // Best effort: what cannot be kept is made again next time.
    void Keep(const std::string& key, const std::string& bytes, std::int64_t cacheBytes);

    const PathMap& paths_;
    ConversionCache cache_;
    LoudnessStore loudness_;
    // The covers last fit for copies, by their keys (their bytes' hash and
    // size, and the limits): an album's songs share one.
    std::unordered_map<std::string, std::string> fittedArt_;
    // Covers being fitted now, on any thread: another song of the album waits for the one fit.
    std::unordered_set<std::string> coversUnderWay_;
    std::mutex coversMutex_;
    std::condition_variable coverFitted_;
};

}  // namespace velbrook
