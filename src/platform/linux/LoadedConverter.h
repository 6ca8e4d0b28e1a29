#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Converter.h"
#include "platform/PathMap.h"
#include "platform/common/ConversionCache.h"
#include "platform/common/LoudnessStore.h"

namespace velbrook {

// The converter of the program, loaded from its module (and FFmpeg's
// libraries with it) at the first call, so that a run that converts nothing
// and reads no tags never maps them. The module is found beside the program
// only, never on a search path: `<program folder>/../lib/velbrook/modules/`.
// A leveled copy whose song was measured and whose copy is kept needs no
// module: a fill that finds all its songs so loads none.
class LoadedConverter : public Converter {
public:
    // `cacheFolder` is a host path in UTF-8.
    LoadedConverter(std::string modulePath, const PathMap& paths, std::string cacheFolder)
        : modulePath_(std::move(modulePath)),
          paths_(paths),
          cacheFolder_(std::move(cacheFolder)),
          cache_(PathFromUtf8(cacheFolder_)),
          loudness_(PathFromUtf8(cacheFolder_).parent_path() / "loudness.txt") {}
    LoadedConverter(const LoadedConverter&) = delete;
    LoadedConverter& operator=(const LoadedConverter&) = delete;

    // The module's path for the running program; none when it is not installed.
    static std::optional<std::string> FindModule();

    std::string Codec(const std::string& source) override;
    double Seconds(const std::string& source) override;
    TrackTag Track(const std::string& source) override;
    std::optional<ConvertedSong> Cached(const std::string& source, const ConversionSettings& settings) override;
    std::unique_ptr<ConversionJob> Prepare(const std::string& source, const ConversionSettings& settings,
                                           std::span<const std::string> album) override;
    std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string& source, const ConversionSettings& settings,
                                                      std::span<const std::string> album) override;
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string& source,
                                                   const ConversionSettings& settings) override;

private:
    // The leveled copy of a song measured before, with the copy kept or none needed; none otherwise.
    std::optional<ConvertedSong> KnownLeveling(const std::string& source, const ConversionSettings& settings,
                                               std::span<const std::string> album);
    // The module's converter, loaded now when it was not; throws
    // ConversionFailed (Undecodable) with the loader's reason when it cannot be.
    Converter& Loaded();

    const std::string modulePath_;
    const PathMap& paths_;
    const std::string cacheFolder_;
    // What leveling finds without the module: the songs measured, the copies kept.
    ConversionCache cache_;
    LoudnessStore loudness_;
    struct ModuleCloser {
        void operator()(void* module) const;
    };
    std::unique_ptr<void, ModuleCloser> module_;
    // Made by the module, so dropped before it.
    std::unique_ptr<Converter> converter_;
};

}  // namespace velbrook
