#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "platform/Converter.h"
#include "platform/PathMap.h"
#include "platform/common/ConversionCache.h"

namespace velbrook {

// The converter of the program: FFmpeg's libraries over the host's paths,
// with the converted songs kept in a cache folder on the computer.
class FfmpegConverter : public Converter {
public:
    // `cacheFolder` is a host path in UTF-8.
    FfmpegConverter(const PathMap& paths, const std::string& cacheFolder)
        : paths_(paths), cache_(PathFromUtf8(cacheFolder)) {}

    std::string Codec(const std::string& source) override;
    double Seconds(const std::string& source) override;
    TrackTag Track(const std::string& source) override;
    std::optional<ConvertedSong> Cached(const std::string& source, const ConversionSettings& settings) override;
    std::unique_ptr<ConversionJob> Prepare(const std::string& source, const ConversionSettings& settings) override;
    std::optional<CardTag> PlayerTag(const std::string& source, const ArtLimits& art) override;

private:
    std::string HostPath(const std::string& source) const;
    // What a conversion's file is kept under: the song's path, size and time, and the settings.
    static std::string KeyOf(const std::string& hostSource, const ConversionSettings& settings);
    ConvertedSong Song(ConversionCache::Entry entry) const;

    const PathMap& paths_;
    ConversionCache cache_;
    // The covers last fit for copies, by their bytes' hash and size and the
    // limits: an album's songs share one.
    std::map<std::tuple<std::size_t, std::size_t, std::int32_t, std::int32_t>, std::string> fittedArt_;
};

}  // namespace velbrook
