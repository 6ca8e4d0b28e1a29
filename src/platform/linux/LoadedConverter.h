#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Converter.h"
#include "platform/PathMap.h"

namespace velbrook {

// The converter of the program, loaded from its module (and FFmpeg's
// libraries with it) at the first call, so that a run that converts nothing
// and reads no tags never maps them. The module is found beside the program
// only, never on a search path: `<program folder>/../lib/velbrook/modules/`.
class LoadedConverter : public Converter {
public:
    // `cacheFolder` is a host path in UTF-8.
    LoadedConverter(std::string modulePath, const PathMap& paths, std::string cacheFolder)
        : modulePath_(std::move(modulePath)), paths_(paths), cacheFolder_(std::move(cacheFolder)) {}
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
    // The module's converter, loaded now when it was not; throws
    // ConversionFailed (Undecodable) with the loader's reason when it cannot be.
    Converter& Loaded();

    const std::string modulePath_;
    const PathMap& paths_;
    const std::string cacheFolder_;
    struct ModuleCloser {
        void operator()(void* module) const;
    };
    std::unique_ptr<void, ModuleCloser> module_;
    // Made by the module, so dropped before it.
    std::unique_ptr<Converter> converter_;
};

}  // namespace velbrook
