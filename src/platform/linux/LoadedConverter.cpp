/*
 * Passes conversion calls to a converter that Loaded() takes from a shared module at first need.
 * PrepareLeveledCopy is the exception: it asks KnownLeveling first, which needs only the loudness
 * store and the copy cache, and turns to the module when that has no answer. A load that fails
 * throws and leaves converter_ empty, so the next call tries again.
 */
#include "platform/linux/LoadedConverter.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/common/KeptLeveling.h"
#include "platform/ffmpeg/ConverterModule.h"

namespace velbrook {

namespace {

// Taken from the program's folder: a program in /usr/bin gives
// /usr/lib/velbrook/modules/velbrook-ffmpeg.so.
constexpr const char* kModuleBesideProgram = "../lib/velbrook/modules/velbrook-ffmpeg.so";

// A song whose leveling was known before it was asked.
class KnownJob : public ConversionJob {
public:
    explicit KnownJob(ConvertedSong song) : song_(std::move(song)) {}
    // The song is moved out, so a job can be run once. There is no work to stop, and the flag goes
    // unread.
    ConvertedSong Run(const std::atomic<bool>&) override { return std::move(song_); }
    bool Known() const override { return true; }

private:
    ConvertedSong song_;
};

}  // namespace

// With RTLD_NODELETE this gives up the handle but does not unmap the module.
void LoadedConverter::ModuleCloser::operator()(void* module) const { ::dlclose(module); }

std::optional<std::string> LoadedConverter::FindModule() {
    std::error_code error;
    // The link leads to the program's real file, so a program started through a symbolic link
    // still finds the module beside its true folder.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    const auto module = (program.parent_path() / kModuleBesideProgram).lexically_normal();
    // A failed look counts as no module, because the error code keeps it from throwing.
    if (!std::filesystem::is_regular_file(module, error)) return std::nullopt;
    return module.string();
}

Converter& LoadedConverter::Loaded() {
    if (converter_) return *converter_;
    // FFmpeg's libraries may keep threads and exit handlers: the module stays mapped once loaded.
    if (!module_) module_.reset(::dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    // RTLD_NOW makes a missing library or symbol fail here, with a reason to report, and not in
    // the middle of a conversion.
    if (!module_) {
        // dlerror clears its message once read and may return null, so it is called once and the
        // module's path stands in for a missing reason.
        const char* reason = ::dlerror();
        throw ConversionFailed(ConversionFailed::Kind::Undecodable,
                               "the converter cannot be loaded: " + std::string(reason ? reason : modulePath_));
    }
    // dlsym returns an untyped address, so nothing checks the cast: the module's entry must have
    // exactly the MakeConverter signature.
    const auto make = reinterpret_cast<MakeConverter>(::dlsym(module_.get(), VELBROOK_CONVERTER_ENTRY));
    if (!make) {
        throw ConversionFailed(ConversionFailed::Kind::Undecodable, "the converter cannot be loaded: " + modulePath_ +
                                                                        " has no " + VELBROOK_CONVERTER_ENTRY);
    }
    make(&paths_, cacheFolder_.c_str(), &converter_);
    return *converter_;
}

std::string LoadedConverter::Codec(const std::string& source) { return Loaded().Codec(source); }

double LoadedConverter::Seconds(const std::string& source) { return Loaded().Seconds(source); }

TrackTag LoadedConverter::Track(const std::string& source) { return Loaded().Track(source); }

std::optional<ConvertedSong> LoadedConverter::Cached(const std::string& source, const ConversionSettings& settings) {
    return Loaded().Cached(source, settings);
}

std::unique_ptr<ConversionJob> LoadedConverter::Prepare(const std::string& source, const ConversionSettings& settings,
                                                        std::span<const std::string> album) {
    return Loaded().Prepare(source, settings, album);
}

std::unique_ptr<ConversionJob> LoadedConverter::PrepareLeveledCopy(const std::string& source,
                                                                   const ConversionSettings& settings,
                                                                   std::span<const std::string> album) {
    // A known song comes back as a finished job, so the caller handles both cases alike and can
    // tell them apart by Known().
    if (auto known = KnownLeveling(source, settings, album)) return std::make_unique<KnownJob>(std::move(*known));
    return Loaded().PrepareLeveledCopy(source, settings, album);
}

std::optional<ConvertedSong> LoadedConverter::KnownLeveling(const std::string& source,
                                                            const ConversionSettings& settings,
                                                            std::span<const std::string> album) {
    const auto host = paths_.ToHost(source);
    const auto folder = paths_.ToText(cacheFolder_);
    // The lookup needs the song as a host path and the cache folder as drive-letter text. Where
    // either is lacking, the module is left to answer.
    if (!host || !folder) return std::nullopt;
    std::vector<std::string> hostAlbum;
    for (const std::string& song : album) {
        auto other = paths_.ToHost(song);
        // One album song on no drive gives up the whole lookup, so that the album is never judged
        // with a song left out.
        if (!other) return std::nullopt;
        hostAlbum.push_back(std::move(*other));
    }
    try {
        return KeptLeveling(loudness_, cache_).Known(source, *host, hostAlbum, settings, *folder);
    } catch (const ConversionFailed&) {
        // The module's job says what is wrong with the song.
        return std::nullopt;
    }
}

std::unique_ptr<PlayerTagJob> LoadedConverter::PreparePlayerTag(const std::string& source,
                                                                const ConversionSettings& settings) {
    return Loaded().PreparePlayerTag(source, settings);
}

}  // namespace velbrook
