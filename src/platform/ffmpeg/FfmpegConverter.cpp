#include "platform/ffmpeg/FfmpegConverter.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/ffmpeg/CoverArt.h"
#include "platform/ffmpeg/FfmpegTranscoder.h"
#include "platform/taglib/Id3v23Tag.h"
#include "platform/taglib/SongTags.h"

namespace velbrook {

namespace fs = std::filesystem;

namespace {

using Kind = ConversionFailed::Kind;

// How the kept conversions' tags are written: those of an older way are converted again.
constexpr const char* kTagsWritten = " tags 2";
// Enough for the albums of a fill, each cover within its KB.
constexpr std::size_t kFittedCovers = 64;
// What a fitted cover is kept under, before its picture's hash and size and the limits.
constexpr const char* kCoverFitted = "cover fitted 1";

class FfmpegJob : public ConversionJob {
public:
    FfmpegJob(ConversionCache& cache, std::string hostSource, std::string key, ConversionSettings settings,
              std::string keptText)
        : cache_(cache),
          hostSource_(std::move(hostSource)),
          key_(std::move(key)),
          settings_(settings),
          keptText_(std::move(keptText)) {}

    ConvertedSong Run(const std::atomic<bool>& cancel) override {
        if (auto kept = cache_.Find(key_)) return Song(std::move(*kept));
        ConversionCache::Entry scratch = cache_.Scratch(key_);
        try {
            TranscodeToMp3(hostSource_, Utf8Of(scratch.path), settings_, cancel);
        } catch (const ConversionFailed& failed) {
            std::error_code ignored;
            fs::remove(scratch.path, ignored);
            // A full disk under the cache: room for the next song, perhaps; none when the cache could free nothing.
            if (failed.kind == Kind::NoRoom && !cache_.MakeRoom()) {
                throw ConversionFailed(Kind::DiskFull, failed.what());
            }
            throw;
        }
        auto kept = cache_.Keep(std::move(scratch), key_, settings_.cacheBytes);
        if (!kept) throw ConversionFailed(Kind::NoRoom, "its converted file went from the computer's disk meanwhile");
        return Song(std::move(*kept));
    }

private:
    ConvertedSong Song(ConversionCache::Entry entry) const {
        return {keptText_, entry.bytes, false, std::move(entry.lease)};
    }

    ConversionCache& cache_;
    std::string hostSource_;
    std::string key_;
    ConversionSettings settings_;
    std::string keptText_;
};

}  // namespace

std::string FfmpegConverter::HostPath(const std::string& source) const {
    auto host = paths_.ToHost(source);
    if (!host) throw ConversionFailed(Kind::SourceUnreadable, "its drive is not there");
    return *host;
}

std::string FfmpegConverter::KeyOf(const std::string& hostSource, const ConversionSettings& settings) {
    std::error_code error;
    const fs::path source = PathFromUtf8(hostSource);
    const auto bytes = fs::file_size(source, error);
    const auto time = fs::last_write_time(source, error);
    if (error) throw ConversionFailed(Kind::SourceUnreadable, "cannot be read: " + error.message());
    return hostSource + '\n' + std::to_string(bytes) + '\n' + std::to_string(time.time_since_epoch().count()) + '\n' +
           std::to_string(settings.bitrateKbps) + kTagsWritten +
           (settings.keepArt ? " art " + std::to_string(settings.art.side) + " " + std::to_string(settings.art.kb)
                             : "");
}

ConvertedSong FfmpegConverter::Song(ConversionCache::Entry entry) const {
    auto text = paths_.ToText(Utf8Of(entry.path));
    if (!text) throw ConversionFailed(Kind::NoRoom, "the folder of converted songs is on no drive");
    return {*text, entry.bytes, false, std::move(entry.lease)};
}

std::string FfmpegConverter::Codec(const std::string& source) { return ProbeAudio(HostPath(source)).codec; }

double FfmpegConverter::Seconds(const std::string& source) { return ProbeAudio(HostPath(source)).seconds; }

TrackTag FfmpegConverter::Track(const std::string& source) { return ReadTrackTag(HostPath(source)); }

std::optional<ConvertedSong> FfmpegConverter::Cached(const std::string& source, const ConversionSettings& settings) {
    auto kept = cache_.Find(KeyOf(HostPath(source), settings));
    if (!kept) return std::nullopt;
    return Song(std::move(*kept));
}

std::unique_ptr<ConversionJob> FfmpegConverter::Prepare(const std::string& source, const ConversionSettings& settings) {
    std::string host = HostPath(source);
    std::string key = KeyOf(host, settings);
    std::error_code error;
    fs::create_directories(cache_.Folder(), error);
    auto text = paths_.ToText(Utf8Of(cache_.PathOf(key)));
    if (!text) throw ConversionFailed(Kind::NoRoom, "the folder of converted songs is on no drive");
    return std::make_unique<FfmpegJob>(cache_, std::move(host), std::move(key), settings, std::move(*text));
}

std::optional<std::string> FfmpegConverter::KeptBytes(const std::string& key) {
    const auto kept = cache_.Find(key);
    if (!kept) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(kept->bytes), '\0');
    std::ifstream file(kept->path, std::ios::binary);
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    return bytes;
}

void FfmpegConverter::Keep(const std::string& key, const std::string& bytes, std::int64_t cacheBytes) {
    try {
        ConversionCache::Entry scratch = cache_.Scratch(key);
        std::ofstream file(scratch.path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (file) {
            cache_.Keep(std::move(scratch), key, cacheBytes);
        } else {
            std::error_code ignored;
            fs::remove(scratch.path, ignored);
        }
    } catch (const fs::filesystem_error&) {
    }
}

std::string FfmpegConverter::FittedCover(std::string_view picture, const ArtLimits& art, std::int64_t cacheBytes) {
    if (CoverArtFits(picture, art)) return std::string(picture);
    const std::string key = std::string(kCoverFitted) + '\n' + std::to_string(std::hash<std::string_view>{}(picture)) +
                            '\n' + std::to_string(picture.size()) + '\n' + std::to_string(art.side) + '\n' +
                            std::to_string(art.kb);
    const std::lock_guard lock(coversMutex_);
    if (const auto fitted = fittedArt_.find(key); fitted != fittedArt_.end()) return fitted->second;
    std::optional<std::string> cover = KeptBytes(key);
    if (!cover) {
        cover = FitCoverArt(picture, art);
        Keep(key, *cover, cacheBytes);
    }
    if (fittedArt_.size() >= kFittedCovers) fittedArt_.clear();
    return fittedArt_.emplace(key, std::move(*cover)).first->second;
}

std::unique_ptr<PlayerTagJob> FfmpegConverter::PreparePlayerTag(const std::string& source,
                                                                const ConversionSettings& settings) {
    return std::make_unique<FunctionTagJob>(
        [this, host = HostPath(source), settings] { return PlayerTagOf(host, settings); });
}

std::optional<CardTag> FfmpegConverter::PlayerTagOf(const std::string& host, const ConversionSettings& settings) {
    CoverFit fit;
    if (settings.keepArt && settings.art.side > 0) {
        fit = [this, &settings](std::string_view picture) {
            return FittedCover(picture, settings.art, settings.cacheBytes);
        };
    }
    std::optional<Mp3Tags> mp3;
    try {
        mp3 = ReadMp3Tags(host, fit);
    } catch (const std::runtime_error& error) {
        throw ConversionFailed(Kind::SourceUnreadable, error.what());
    }
    if (!mp3) return std::nullopt;
    return CardTag{RenderId3v23(mp3->tags), mp3->audioStart};
}

}  // namespace velbrook
