#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace velbrook {

// A song's loudness by EBU R128.
struct Loudness {
    double lufs = 0;        // integrated loudness; -inf for silence
    double truePeakDb = 0;  // true peak, in dBTP
    double seconds = 0;
};

// The cover art a player shows: a baseline JPEG of at most `side` pixels a
// side and `kb` kilobytes.
struct ArtLimits {
    std::int32_t side = 500;
    std::int32_t kb = 200;
};

// How songs are turned into MP3s: constant bitrate, cover art or none, and
// how much of the computer's disk the converted files may keep.
struct ConversionSettings {
    std::int32_t bitrateKbps = 192;
    bool keepArt = false;
    std::int64_t cacheBytes = std::int64_t{2048} << 20;
    ArtLimits art;
    // Songs are brought to this loudness (LUFS) on the card.
    bool level = false;
    std::int32_t levelToLufs = -18;
};

// An MP3's tag as the card gets it: an ID3v2.3 tag every player reads, to be
// followed by the source's bytes from `audioStart` on.
struct CardTag {
    std::string bytes;
    std::int64_t audioStart = 0;
};

// Where a song's tags place it on its album; 0 where a tag is missing.
struct TrackTag {
    int disc = 0;
    int track = 0;
};

// Why a song was not converted.
class ConversionFailed : public std::runtime_error {
public:
    enum class Kind {
        Undecodable,       // corrupt, truncated or of a codec the decoder does not know
        SourceUnreadable,  // the song could not be opened or read: its disk may be gone
        NoRoom,            // the computer's disk under the converted files is full
        DiskFull,          // that disk is full, and the converted files kept there free nothing
        Stopped,
    };
    ConversionFailed(Kind why, const std::string& reason) : std::runtime_error(reason), kind(why) {}
    Kind kind;
};

// A song as an MP3 on the computer's disk, ready to be copied.
struct ConvertedSong {
    std::string path;  // a path text the WindowsApi opens
    std::int64_t bytes = 0;
    // The size is reckoned from the song's length, not measured (a dry run).
    bool estimate = false;
    // Keeps the converted file from being evicted while the run holds it.
    std::shared_ptr<const void> lease;
    // With leveling: the song's loudness (its album's too, by album), and
    // the gain its copy got in dB; `notLeveled` says why a copy has none.
    struct Level {
        Loudness song;
        double albumLufs = 0;
        double albumPeakDb = 0;  // its loudest song's true peak
        double gainDb = 0;
        // The gain is in the copy's tags, for players that apply them, not in its audio.
        bool inTags = false;
        std::string notLeveled;
    };
    std::optional<Level> level;
};

// One song's conversion, ready to run on any thread: it holds host paths
// only, made on the engine's thread.
class ConversionJob {
public:
    virtual ~ConversionJob() = default;
    // Converts the song, or takes the kept conversion; returns early with
    // Kind::Stopped when `cancel` is raised, leaving no file behind.
    virtual ConvertedSong Run(const std::atomic<bool>& cancel) = 0;
    // Its song was known when it was made: Run only hands it over, on any thread.
    virtual bool Known() const { return false; }
};

// One MP3's player tag, ready to be made on any thread: it holds a host path
// only, made on the engine's thread.
class PlayerTagJob {
public:
    virtual ~PlayerTagJob() = default;
    // The tag as Converter::PreparePlayerTag tells; throws ConversionFailed
    // when the song cannot be read.
    virtual std::optional<CardTag> Run() = 0;
};

// A player tag job that calls a function.
class FunctionTagJob : public PlayerTagJob {
public:
    explicit FunctionTagJob(std::function<std::optional<CardTag>()> make) : make_(std::move(make)) {}
    std::optional<CardTag> Run() override { return make_(); }

private:
    std::function<std::optional<CardTag>()> make_;
};

// Decodes songs and encodes them as MP3s. Its calls take the engine's path
// texts and come from the engine's thread; the jobs it makes may run anywhere.
class Converter {
public:
    virtual ~Converter() = default;
    // The codec of the song's first audio stream ("aac", "alac", "flac" ...).
    virtual std::string Codec(const std::string& source) = 0;
    // The song's length in seconds.
    virtual double Seconds(const std::string& source) = 0;
    // The song's disc and track tags, of any format the decoder reads (MP3 and WMA too).
    virtual TrackTag Track(const std::string& source) = 0;
    // The converted song when an earlier conversion with these settings is kept.
    virtual std::optional<ConvertedSong> Cached(const std::string& source, const ConversionSettings& settings) = 0;
    // With leveling, the MP3 gets the gain that brings the song to the
    // settings' loudness, or the songs of `album` together to it; a peak
    // that the gain would push past -1 dBTP is limited.
    virtual std::unique_ptr<ConversionJob> Prepare(const std::string& source, const ConversionSettings& settings,
                                                   std::span<const std::string> album) = 0;
    // An MP3 leveled as in Prepare without decoding it: its frames' gain
    // moved in steps of 1.5 dB, the nearest that does not clip. The job's
    // song is the source's own path text when no step changes it or its
    // frames are not understood (its level says why). A song of another
    // format gets its gain in its tags (ReplayGain, or Opus's R128 fields).
    virtual std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string& source,
                                                              const ConversionSettings& settings,
                                                              std::span<const std::string> album) = 0;
    // The job that makes the MP3's tag rewritten for players: ID3v2.3,
    // Latin-1 text where it fits, its cover within the settings' art (none
    // without keepArt), the fitted covers kept beside the converted songs. An
    // MP3 with nothing to carry gets an empty tag; one whose tag cannot be
    // parsed gets none. Throws ConversionFailed when the song's drive is gone.
    virtual std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string& source,
                                                           const ConversionSettings& settings) = 0;
};

}  // namespace velbrook
