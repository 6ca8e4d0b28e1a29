/*
 * Turns songs into what a card gets: an MP3 conversion, a leveled copy of the song, or a rendered
 * tag with its cover fitted. The Prepare calls resolve paths on the calling thread and hand back a
 * job, whose slow work waits until it is run. A conversion or copy job works out its final cache
 * key first, takes the file kept under it if there is one, and otherwise makes a scratch file that
 * is kept under that key or removed. Loudness and fitted covers go through the converter, which
 * jobs on several threads share. Jobs hold references to the converter and its cache, so both must
 * outlive them.
 */
#include "platform/ffmpeg/FfmpegConverter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/common/KeptLeveling.h"
#include "platform/common/Mp3FrameGain.h"
#include "platform/ffmpeg/CoverArt.h"
#include "platform/ffmpeg/FfmpegTranscoder.h"
#include "platform/ffmpeg/LoudnessMeter.h"
#include "platform/taglib/GainTags.h"
#include "platform/taglib/Id3v23Tag.h"
#include "platform/taglib/SongTags.h"
#include "platform/taglib/StatedLoudness.h"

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
// A leveled song's true peak once encoded: the limit keeps it within -1 dBTP.
constexpr double kLimitedTruePeak = 0.891251;

// Keeps a finished scratch file under `key`; the file's text is the folder's and its name.
ConvertedSong KeepScratch(ConversionCache& cache, ConversionCache::Entry scratch, const std::string& key,
                          std::int64_t cacheBytes, const std::string& folderText) {
    auto kept = cache.Keep(std::move(scratch), key, cacheBytes);
    if (!kept) throw ConversionFailed(Kind::NoRoom, "its converted file went from the computer's disk meanwhile");
    return KeptSong(std::move(*kept), folderText);
}

// A scratch file that failed: removed, and a full disk told apart from a cache that can make room.
[[noreturn]] void FailScratch(ConversionCache& cache, const ConversionCache::Entry& scratch,
                              const ConversionFailed& failed) {
    // The error_code overload keeps a failed removal from throwing in place of the failure being
    // reported. A NoRoom failure stays NoRoom when MakeRoom succeeds, so the caller can tell it
    // from a disk where nothing can be freed, which becomes DiskFull. Other kinds pass through
    // unchanged.
    std::error_code ignored;
    fs::remove(scratch.path, ignored);
    // A full disk under the cache: room for the next song, perhaps; none when the cache could free nothing.
    if (failed.kind == Kind::NoRoom && !cache.MakeRoom()) throw ConversionFailed(Kind::DiskFull, failed.what());
    throw failed;
}

// Converts one song to MP3. The key it is given covers the song, the bitrate and the cover limits;
// with leveling on, Run lengthens it by what is known only after measuring.
class FfmpegJob : public ConversionJob {
public:
    FfmpegJob(FfmpegConverter& converter, ConversionCache& cache, std::string hostSource,
              std::vector<std::string> hostAlbum, std::string key, ConversionSettings settings, std::string folderText)
        : converter_(converter),
          cache_(cache),
          hostSource_(std::move(hostSource)),
          hostAlbum_(std::move(hostAlbum)),
          key_(std::move(key)),
          settings_(settings),
          folderText_(std::move(folderText)) {}

    ConvertedSong Run(const std::atomic<bool>& cancel) override {
        std::optional<ConvertedSong::Level> level;
        std::optional<GainTags> gains;
        std::string key = key_;
        if (settings_.level) {
            level = converter_.LevelOf(hostSource_, hostAlbum_, settings_, cancel);
            // The gain belongs in the key because it is worked into the audio: the same song at
            // two gains makes two different files.
            key += " gain " + GainKey(level->gainDb);
            if (level->notLeveled.empty()) {
                gains = GainsLeft(*level, !hostAlbum_.empty());
                // The gain left over and the peaks are written into the file's tags, so they are
                // part of the key too. Without them, a song whose album changed could be given a
                // file with the old album's peak. A song that could not be leveled gets no gain
                // tags and no such part in its key.
                key += " tags " + GainKey(gains->trackGainDb) + ' ' + GainKey(PeakDb(gains->trackPeak)) +
                       (gains->albumGainDb ? " album " + GainKey(PeakDb(gains->albumPeak)) : std::string());
            }
        }
        // The level is read here and moved into the song only afterwards; swapping the two steps
        // would read a moved-from level.
        ConvertedSong song = Converted(key, level ? level->gainDb : 0, gains, cancel);
        song.level = std::move(level);
        return song;
    }

private:
    // What the converted song's tags carry for players that apply a gain:
    // what is left to play it at the fill's loudness, its level being in its
    // audio, and its peak after that level and the limit.
    GainTags GainsLeft(const ConvertedSong::Level& level, bool byAlbum) const {
        const auto peak = [&level](double truePeakDb) {
            // The measured peak moved by the gain, as a linear value, but no higher than the
            // limiter lets it be. A true peak of -3 dB with a gain of -2 dB gives 10^(-5/20),
            // about 0.562; with +4 dB it would be about 1.122 and is cut to 0.891251.
            return std::min(std::pow(10.0, (truePeakDb + level.gainDb) / 20), kLimitedTruePeak);
        };
        GainTags gains;
        // A player adds this to the gain already in the audio, so only the difference is written:
        // a song that wants -5 dB by itself and was moved by -3 dB with its album carries -2 dB.
        // The album gain below is 0 for the same reason, since all of it is in the audio.
        gains.trackGainDb = TrackGainDb(level, settings_) - level.gainDb;
        gains.trackPeak = peak(level.song.truePeakDb);
        if (byAlbum) {
            gains.albumGainDb = 0;
            gains.albumPeak = peak(level.albumPeakDb);
        }
        return gains;
    }
    // The floor keeps a silent song's peak of 0 from becoming minus infinity: 1e-9 gives -180 dB,
    // which can still be written into a key.
    static double PeakDb(double peak) { return 20 * std::log10(std::max(peak, 1e-9)); }

    ConvertedSong Converted(const std::string& key, double gainDb, const std::optional<GainTags>& gains,
                            const std::atomic<bool>& cancel) {
        if (auto kept = cache_.Find(key)) return KeptSong(std::move(*kept), folderText_);
        ConversionCache::Entry scratch = cache_.Scratch(key);
        try {
            TranscodeToMp3(hostSource_, Utf8Of(scratch.path), settings_, gainDb, cancel, gains);
        } catch (const ConversionFailed& failed) {
            // This never returns, so the scratch file is kept below only when the transcoder
            // finished without throwing.
            FailScratch(cache_, scratch, failed);
        }
        return KeepScratch(cache_, std::move(scratch), key, settings_.cacheBytes, folderText_);
    }

    FfmpegConverter& converter_;
    ConversionCache& cache_;
    std::string hostSource_;
    std::vector<std::string> hostAlbum_;
    std::string key_;
    ConversionSettings settings_;
    std::string folderText_;
};

// Reads the file into memory. It is opened at its end so that the position there is its size; -1
// stands for a file that did not open. A file shorter than that size by the time it is read counts
// as unreadable, and an empty one gives an empty vector.
std::vector<unsigned char> WholeFile(const std::string& hostPath) {
    std::ifstream file(PathFromUtf8(hostPath), std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size < 0) throw ConversionFailed(Kind::SourceUnreadable, "cannot be read");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        throw ConversionFailed(Kind::SourceUnreadable, "cannot be read");
    }
    return bytes;
}

// What a job that levels a song copied as it is works on: the song, its
// album, and where its leveled copy is kept.
struct CopyToLevel {
    FfmpegConverter& converter;
    ConversionCache& cache;
    // The path as the program writes it, given back when the song goes to the card unchanged. The
    // host path after it is the one used to open the file.
    std::string source;
    std::string hostSource;
    std::vector<std::string> hostAlbum;
    std::string key;
    ConversionSettings settings;
    std::string folderText;

    ConvertedSong::Level Level(const std::atomic<bool>& cancel) const {
        return converter.LevelOf(hostSource, hostAlbum, settings, cancel);
    }
    static ConvertedSong WithLevel(ConvertedSong song, ConvertedSong::Level level) {
        song.level = std::move(level);
        return song;
    }
    // The card gets the song itself.
    ConvertedSong AsItIs(ConvertedSong::Level level) const {
        // No cached file stands behind this result, so it has 0 bytes and an empty lease.
        return WithLevel(ConvertedSong{source, 0, false, {}, {}}, std::move(level));
    }
};

// Levels an MP3 without encoding it again, by moving the gain of its frames in whole steps. When
// the song cannot be leveled, or the gain comes to no step at all, the card gets the song itself,
// with a level that says so.
class LeveledCopyJob : public ConversionJob {
public:
    explicit LeveledCopyJob(CopyToLevel song) : song_(std::move(song)) {}

    ConvertedSong Run(const std::atomic<bool>& cancel) override {
        ConvertedSong::Level level = song_.Level(cancel);
        if (!level.notLeveled.empty()) return song_.AsItIs(std::move(level));
        const int steps = GainStepsFor(level.gainDb, level.song.truePeakDb);
        // Only whole steps can be applied, so the level reported is the gain really given: three
        // steps report 3 * kGainStepDb, not the gain first asked for.
        level.gainDb = steps * kGainStepDb;
        if (steps == 0) return song_.AsItIs(std::move(level));
        // A leveled copy kept from an earlier fill is taken without reading the song.
        const std::string key = LeveledCopyKey(song_.key, steps);
        if (auto kept = song_.cache.Find(key)) {
            return CopyToLevel::WithLevel(KeptSong(std::move(*kept), song_.folderText), std::move(level));
        }
        std::vector<unsigned char> mp3 = WholeFile(song_.hostSource);
        try {
            const GainSteps room = GainStepsOf(mp3);
            // Checked before a byte is changed. With room for 10 steps down and 4 up, -10 to 4
            // pass and 5 is refused. Throwing the layout's own exception sends both cases, too
            // little room and frames that cannot be read, through the one handler below.
            if (steps < -room.down || steps > room.up) throw Mp3LayoutUnknown("their gain cannot move that far");
        } catch (const Mp3LayoutUnknown& unknown) {
            // The song goes out unchanged, so the gain it reports must be 0 again, with the reason
            // beside it.
            level.gainDb = 0;
            level.notLeveled = std::string("its frames cannot be leveled: ") + unknown.what();
            return song_.AsItIs(std::move(level));
        }
        return CopyToLevel::WithLevel(Leveled(key, mp3, steps), std::move(level));
    }

private:
    ConvertedSong Leveled(const std::string& key, std::vector<unsigned char>& mp3, int steps) {
        AddGainSteps(mp3, steps);
        ConversionCache::Entry scratch = song_.cache.Scratch(key);
        std::ofstream file(scratch.path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
        // Closing writes out what the stream still buffers, so a disk that fills up at the last
        // moment shows in the stream's state. The check has to come after it.
        file.close();
        if (!file) {
            // A stream does not say why it failed, so each write failure is taken for a lack of
            // room; FailScratch then decides between NoRoom and DiskFull.
            FailScratch(song_.cache, scratch, ConversionFailed(Kind::NoRoom, "the leveled copy cannot be written"));
        }
        return KeepScratch(song_.cache, std::move(scratch), key, song_.settings.cacheBytes, song_.folderText);
    }

    CopyToLevel song_;
};

// A level in dB as a linear factor: 0 dB is 1, and -6 dB is about 0.5.
double Linear(double db) { return std::pow(10.0, db / 20); }

// A song copied as it is, with the gain in its tags, for players that apply it.
class GainTagsJob : public ConversionJob {
public:
    explicit GainTagsJob(CopyToLevel song) : song_(std::move(song)) {}

    ConvertedSong Run(const std::atomic<bool>& cancel) override {
        ConvertedSong::Level level = song_.Level(cancel);
        if (!level.notLeveled.empty()) return song_.AsItIs(std::move(level));
        GainTags gains;
        gains.trackGainDb = TrackGainDb(level, song_.settings);
        // The audio is copied untouched, so the peaks are the measured ones, with neither gain nor
        // limit applied, and the gains below are the full ones. FfmpegJob writes what is left over
        // instead, because its level is already in the audio.
        gains.trackPeak = Linear(level.song.truePeakDb);
        if (!song_.hostAlbum.empty()) {
            gains.albumGainDb = level.gainDb;
            gains.albumPeak = Linear(level.albumPeakDb);
        }
        level.inTags = true;
        const std::string key = GainTagsKey(song_.key, gains.trackGainDb, gains.albumGainDb);
        if (auto kept = song_.cache.Find(key)) {
            return CopyToLevel::WithLevel(KeptSong(std::move(*kept), song_.folderText), std::move(level));
        }
        ConversionCache::Entry scratch = song_.cache.Scratch(key);
        std::error_code error;
        fs::copy_file(PathFromUtf8(song_.hostSource), scratch.path, fs::copy_options::overwrite_existing, error);
        if (error) {
            // Comparing with std::errc matches the platform's own code for a full disk. That case
            // is worth a try at making room; other copy errors are put down to the source.
            const bool full = error == std::errc::no_space_on_device;
            FailScratch(
                song_.cache, scratch,
                ConversionFailed(full ? Kind::NoRoom : Kind::SourceUnreadable, "cannot be read: " + error.message()));
        }
        // The extension is the source's, as the song's format follows from its name and not from
        // the scratch file's.
        if (!WriteGainTags(Utf8Of(scratch.path), PathFromUtf8(song_.hostSource).extension().string(), gains)) {
            // The copy is of no use without its gain, so it is dropped, and the level set above is
            // taken back before the song goes out as it is.
            fs::remove(scratch.path, error);
            level.inTags = false;
            level.gainDb = 0;
            level.notLeveled = "its tags cannot be written";
            return song_.AsItIs(std::move(level));
        }
        return CopyToLevel::WithLevel(
            KeepScratch(song_.cache, std::move(scratch), key, song_.settings.cacheBytes, song_.folderText),
            std::move(level));
    }

private:
    CopyToLevel song_;
};

}  // namespace

std::string FfmpegConverter::HostPath(const std::string& source) const {
    auto host = paths_.ToHost(source);
    if (!host) throw ConversionFailed(Kind::SourceUnreadable, "its drive is not there");
    return *host;
}

// A song of the album whose drive is missing makes the whole call throw. This differs from
// LevelOf, which leaves out an album's song that cannot be measured.
std::vector<std::string> FfmpegConverter::HostPaths(std::span<const std::string> sources) const {
    std::vector<std::string> hosts;
    for (const std::string& source : sources) hosts.push_back(HostPath(source));
    return hosts;
}

// At 192 kbps with covers up to side 500 and 100 KB, the song's key is followed by a new line and
// "192 tags 2 art 500 100"; without covers it ends after "tags 2". A setting that changes the
// converted file has to appear here, or a file made under the old setting would be found and used.
std::string FfmpegConverter::KeyOf(const std::string& hostSource, const ConversionSettings& settings) {
    return SongKeyOf(hostSource) + '\n' + std::to_string(settings.bitrateKbps) + kTagsWritten +
           (settings.keepArt ? " art " + std::to_string(settings.art.side) + " " + std::to_string(settings.art.kb)
                             : "");
}

ConvertedSong FfmpegConverter::Song(ConversionCache::Entry entry) const {
    auto text = paths_.ToText(Utf8Of(entry.path));
    if (!text) throw ConversionFailed(Kind::NoRoom, "the folder of converted songs is on no drive");
    return {*text, entry.bytes, false, std::move(entry.lease), {}};
}

std::string FfmpegConverter::Codec(const std::string& source) { return ProbeAudio(HostPath(source)).codec; }

double FfmpegConverter::Seconds(const std::string& source) { return ProbeAudio(HostPath(source)).seconds; }

TrackTag FfmpegConverter::Track(const std::string& source) { return ReadTrackTag(HostPath(source)); }

std::optional<ConvertedSong> FfmpegConverter::Cached(const std::string& source, const ConversionSettings& settings) {
    // A leveled conversion is kept under its gain, known only once the song is measured.
    if (settings.level) return std::nullopt;
    // For a song that is not leveled this is the very key Prepare gives its job, so both look for
    // the same file.
    auto kept = cache_.Find(KeyOf(HostPath(source), settings));
    if (!kept) return std::nullopt;
    return Song(std::move(*kept));
}

std::string FfmpegConverter::FolderText() {
    std::error_code error;
    fs::create_directories(cache_.Folder(), error);
    auto text = paths_.ToText(Utf8Of(cache_.Folder()));
    if (!text) throw ConversionFailed(Kind::NoRoom, "the folder of converted songs is on no drive");
    return *text;
}

std::unique_ptr<ConversionJob> FfmpegConverter::Prepare(const std::string& source, const ConversionSettings& settings,
                                                        std::span<const std::string> album) {
    std::string host = HostPath(source);
    // The key is made while the host path is still there; the path is moved into the job right
    // after.
    std::string key = KeyOf(host, settings);
    return std::make_unique<FfmpegJob>(*this, cache_, std::move(host), HostPaths(album), std::move(key), settings,
                                       FolderText());
}

std::unique_ptr<ConversionJob> FfmpegConverter::PrepareLeveledCopy(const std::string& source,
                                                                   const ConversionSettings& settings,
                                                                   std::span<const std::string> album) {
    std::string host = HostPath(source);
    // The bitrate and cover limits stay out of this key, since a copy is not encoded. The job adds
    // the gain it applies before it looks in the cache.
    std::string key = SongKeyOf(host);
    CopyToLevel song{*this, cache_, source, std::move(host), HostPaths(album), std::move(key), settings, FolderText()};
    // The name picks the way of leveling: an MP3 gets its gain in its frames, so it holds on
    // players that ignore tags, and other formats get it in their tags.
    if (IsMp3Name(source)) return std::make_unique<LeveledCopyJob>(std::move(song));
    return std::make_unique<GainTagsJob>(std::move(song));
}

// Tries the cheapest source first: the store, then what the tags state, then a full read of the
// song. Loudness taken from tags is stored as well, so the next call with the same key needs
// neither. Failures to measure are thrown and not stored.
Loudness FfmpegConverter::Measured(const std::string& hostSource, const std::atomic<bool>& cancel) {
    const std::string key = SongKeyOf(hostSource);
    if (auto known = loudness_.Find(key)) return *known;
    // Tags that say how they were made spare reading the song.
    std::optional<Loudness> measured = StatedLoudness(hostSource);
    if (!measured) measured = MeasureLoudness(hostSource, cancel);
    loudness_.Keep(key, *measured);
    return *measured;
}

ConvertedSong::Level FfmpegConverter::LevelOf(const std::string& hostSource, const std::vector<std::string>& hostAlbum,
                                              const ConversionSettings& settings, const std::atomic<bool>& cancel) {
    const Loudness song = Measured(hostSource, cancel);
    // A song of the album that cannot be measured is left out of its loudness.
    std::vector<Loudness> album;
    for (const std::string& other : hostAlbum) {
        try {
            // The song itself is usually among its album's songs; its loudness is already at hand
            // and is not looked up again.
            album.push_back(other == hostSource ? song : Measured(other, cancel));
        } catch (const ConversionFailed& failed) {
            // A stop must get out. Swallowed like the other failures, it would give the album a
            // loudness worked out from only some of its songs.
            if (failed.kind == Kind::Stopped) throw;
        }
    }
    // The flag says that an album was asked for, which the list alone cannot tell: it may be empty
    // because none of the songs could be measured.
    return LevelFrom(song, album, !hostAlbum.empty(), settings);
}

// Gives nothing when the file holds fewer bytes than its entry says, so the caller makes the
// content anew. An entry of 0 bytes gives an empty string, which is a find and not a miss. The
// entry is held until the read is over.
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
    std::unique_lock lock(coversMutex_);
    // Waits only for a fit of this same cover. Once woken, the thread normally finds the result in
    // the map; if that fit threw, nothing is there and this thread takes the work on itself.
    coverFitted_.wait(lock, [&] { return !coversUnderWay_.contains(key); });
    if (const auto fitted = fittedArt_.find(key); fitted != fittedArt_.end()) return fitted->second;
    // Other albums' covers are fitted on other threads meanwhile.
    coversUnderWay_.insert(key);
    // Reading the disk and fitting are slow and touch neither shared container, so they run
    // without the lock.
    lock.unlock();
    std::optional<std::string> cover;
    try {
        cover = KeptBytes(key);
        if (!cover) {
            cover = FitCoverArt(picture, art);
            Keep(key, *cover, cacheBytes);
        }
    } catch (...) {
        lock.lock();
        // The key has to be taken out on failure too, or threads waiting for this cover would wait
        // forever.
        coversUnderWay_.erase(key);
        coverFitted_.notify_all();
        throw;
    }
    lock.lock();
    coversUnderWay_.erase(key);
    coverFitted_.notify_all();
    // Bounds the memory used: with 64 covers held, all are dropped and the new one starts the map
    // again. Dropped covers may still be found on the disk. The returned string is copied while
    // the lock is held, so a clear on another thread cannot pull it away.
    if (fittedArt_.size() >= kFittedCovers) fittedArt_.clear();
    return fittedArt_.insert_or_assign(key, std::move(*cover)).first->second;
}

std::unique_ptr<PlayerTagJob> FfmpegConverter::PreparePlayerTag(const std::string& source,
                                                                const ConversionSettings& settings) {
    // The host path and settings are captured by value because the job runs after this call has
    // returned. A missing drive is thrown here, before there is a job.
    return std::make_unique<FunctionTagJob>(
        [this, host = HostPath(source), settings] { return PlayerTagOf(host, settings); });
}

std::optional<CardTag> FfmpegConverter::PlayerTagOf(const std::string& host, const ConversionSettings& settings) {
    CoverFit fit;
    if (settings.keepArt && settings.art.side > 0) {
        // The settings are captured by reference, which holds because the function is used only by
        // the read below, within this call.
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
