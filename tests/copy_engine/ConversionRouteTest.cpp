#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "copy_engine/RunFailure.h"
#include "platform/Converter.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::WriteFile;
using End = RunOutcome::End;

// A song's loudness, a second long, and its gain.
ConvertedSong::Level Level(double lufs, double peakDb, double gainDb) {
    // The album's loudness is set to the song's own, as for a song measured alone.
    ConvertedSong::Level level;
    level.song = {lufs, peakDb, 1};
    level.albumLufs = lufs;
    level.gainDb = gainDb;
    return level;
}

// Converts by writing a small file of its own, and notes what it was asked:
// an .m4a whose name holds "alac" is Apple Lossless, any other AAC.
class RecordingConverter : public Converter {
public:
    // Converted songs go to `folder`, named to the run by `textOf`.
    RecordingConverter(fs::path folder, std::function<std::string(const fs::path&)> textOf)
        : folder_(std::move(folder)), textOf_(std::move(textOf)) {}

    std::set<std::string> probed;
    std::set<std::string> converted;
    std::set<std::string> leveled;
    // The songs named as the album with the source, noted for conversions and leveled copies
    // alike; empty when the source is treated alone.
    std::map<std::string, std::vector<std::string>> albums;
    // Leveling a song whose name holds "gone" takes this folder from its disk.
    fs::path vanishes;

    std::string Codec(const std::string& source) override {
        probed.insert(source);
        // The whole path is searched, not just the file name, so a folder with "alac" in its name
        // would change the answer too.
        return source.find("alac") != std::string::npos ? "alac" : "aac";
    }
    double Seconds(const std::string&) override { return 1; }
    TrackTag Track(const std::string&) override { return {}; }
    // Nothing is ever found converted already, so the engine has to ask for a job and the request
    // is recorded.
    std::optional<ConvertedSong> Cached(const std::string&, const ConversionSettings&) override { return std::nullopt; }
    std::unique_ptr<ConversionJob> Prepare(const std::string& source, const ConversionSettings&,
                                           std::span<const std::string> album) override {
        converted.insert(source);
        albums[source] = {album.begin(), album.end()};
        // The source is inserted before the sizes are read, so the first song gets 1.mp3. Both
        // sets count, which keeps conversions and leveled copies from sharing a name as long as a
        // source is prepared once.
        const fs::path out = folder_ / (std::to_string(converted.size() + leveled.size()) + ".mp3");
        // The gain of 12 here and of -10.5 for a leveled copy differ so that the outcome shows
        // which of the two a song went through.
        return std::make_unique<Job>(out, textOf_(out), Level(-30, -20, 12));
    }
    // A song whose name holds "level" is already at the loudness asked for.
    std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string& source, const ConversionSettings&,
                                                      std::span<const std::string> album) override {
        leveled.insert(source);
        albums[source] = {album.begin(), album.end()};
        // Tested before "level", so a path holding both words gives the vanishing job.
        if (source.find("gone") != std::string::npos) return std::make_unique<Vanishing>(vanishes);
        if (source.find("level") != std::string::npos) {
            return std::make_unique<AsItIs>(source, Level(-18, -3, 0));
        }
        const fs::path out = folder_ / (std::to_string(converted.size() + leveled.size()) + ".mp3");
        return std::make_unique<Job>(out, textOf_(out), Level(-8, -1, -10.5));
    }
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string&, const ConversionSettings&) override {
        return std::make_unique<FunctionTagJob>([] { return std::nullopt; });
    }

private:
    // Writes its file when run, not when made, so a prepared job that never runs leaves nothing on
    // disk. The 3000 bytes of one letter differ from the 2000-byte sources of these tests, which
    // tells a converted song from a copied one.
    class Job : public ConversionJob {
    public:
        Job(fs::path out, std::string text, ConvertedSong::Level level)
            : out_(std::move(out)), text_(std::move(text)), level_(std::move(level)) {}
        ConvertedSong Run(const std::atomic<bool>&) override {
            fs::create_directories(out_.parent_path());
            std::ofstream(out_, std::ios::binary) << std::string(3000, 'c');
            return {text_, 3000, false, nullptr, level_};
        }

    private:
        fs::path out_;
        std::string text_;
        ConvertedSong::Level level_;
    };
    class Vanishing : public ConversionJob {
    public:
        explicit Vanishing(fs::path folder) : folder_(std::move(folder)) {}
        // Removes the folder first and then reports the source as unreadable, so that whoever
        // handles the failure finds the source really gone and can tell this from a single bad
        // song.
        ConvertedSong Run(const std::atomic<bool>&) override {
            fs::remove_all(folder_);
            throw ConversionFailed(ConversionFailed::Kind::SourceUnreadable, "cannot be read: it is gone");
        }

    private:
        fs::path folder_;
    };
    class AsItIs : public ConversionJob {
    public:
        AsItIs(std::string source, ConvertedSong::Level level) : source_(std::move(source)), level_(std::move(level)) {}
        // Gives the source's own path as the result and 0 as its size, since no new file was made.
        ConvertedSong Run(const std::atomic<bool>&) override { return {source_, 0, false, nullptr, level_}; }

    private:
        std::string source_;
        ConvertedSong::Level level_;
    };

    fs::path folder_;
    std::function<std::string(const fs::path&)> textOf_;
};

// How each kind of song reaches the card, by the options and the converter a build has.
struct RouteRow {
    const char* name;
    const char* song;
    std::uint32_t copied;  // the formats copied as they are
    bool convert;
    bool converter;
    const char* onCard;   // the card's file, or empty for none
    const char* refusal;  // part of the run's failure or the song's skip reason, or empty
};

class ConversionRouteTest : public EngineFixture, public testing::WithParamInterface<RouteRow> {};

TEST_P(ConversionRouteTest, EachSongTakesTheRouteItsFormatAndTheOptionsGive) {
    const RouteRow& row = GetParam();
    WriteFile(Music() / row.song, 2000, 1);
    view.options.copiedFormats = row.copied;
    view.options.convert = row.convert;
    // The engine works with paths as text, so the fixture's TextOf translates the real path of the
    // converted file.
    RecordingConverter converter(dir.Path() / "converted", [this](const fs::path& path) { return TextOf(path); });
    if (row.converter) run.converter = &converter;
    const RunOutcome outcome = run.CopyAll();
    const std::vector<std::string> expected =
        *row.onCard ? std::vector<std::string>{row.onCard} : std::vector<std::string>{};
    EXPECT_EQ(CardNames(), expected);
    const std::string song = MusicText(row.song);
    // No row starts from an .mp3, so an .mp3 on the card can have come from a conversion alone. In
    // the other rows the converter must not have been asked, even where one is present.
    EXPECT_EQ(converter.converted.contains(song), *row.onCard && std::string(row.onCard).ends_with(".mp3"));
    if (*row.refusal) {
        std::string said = outcome.failure;
        // A refusal may end the run or skip one song, and these are reported in different places.
        // Joining both texts lets a row name its words without saying where they appear.
        for (const auto& failed : outcome.failedCopies) said += failed.reason;
        EXPECT_NE(said.find(row.refusal), std::string::npos) << said;
    } else {
        EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    }
}

constexpr std::uint32_t kWithAac = kMp3AndWma | static_cast<std::uint32_t>(MusicFormat::Aac);

// Both .m4a songs have the same ending, so the codec has to decide: "b alac.m4a" is converted, or
// refused when converting is off, while c.m4a is copied even with converting on. A FLAC without
// converting is not counted as music at all, hence the run's "holds no music files".
INSTANTIATE_TEST_SUITE_P(
    Routes, ConversionRouteTest,
    testing::Values(RouteRow{"FlacConverted", "a.flac", kMp3AndWma, true, true, "a.mp3", ""},
                    RouteRow{"FlacWithoutConverting", "a.flac", kMp3AndWma, false, true, "", "holds no music files"},
                    RouteRow{"AppleLosslessConverted", "b alac.m4a", kWithAac, true, true, "b alac.mp3", ""},
                    RouteRow{"AppleLosslessWithoutConverting", "b alac.m4a", kWithAac, false, true, "",
                             "its audio is alac, not AAC"},
                    RouteRow{"AacCopiedAsItIs", "c.m4a", kWithAac, true, true, "c.m4a", ""},
                    RouteRow{"NoConverter", "a.flac", kMp3AndWma, true, false, "", "converts no songs"}),
    [](const testing::TestParamInfo<RouteRow>& row) { return std::string(row.param.name); });

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LevelingRouteTest : public EngineFixture {
protected:
    LevelingRouteTest() { run.converter = &converter; }
    RecordingConverter converter{dir.Path() / "converted", [this](const fs::path& path) { return TextOf(path); }};
};

// MP3s and the formats whose players read a gain in their tags go by the
// leveled copy, other songs that convert by their conversion, the rest as
// they are; a copy leveling leaves alone is the song itself. Each song
// leveled is in the outcome, with its gain.
TEST_F(LevelingRouteTest, EachMp3IsLeveledAndEachConversionCarriesItsGain) {
    WriteFile(Music() / "loud.mp3", 2000, 1);
    WriteFile(Music() / "at level.mp3", 2000, 2);
    WriteFile(Music() / "a.flac", 2000, 3);
    WriteFile(Music() / "b.ogg", 2000, 4);
    WriteFile(Music() / "c.wav", 2000, 5);
    // FLAC is left out of the mask, so a.flac can reach the card by conversion alone. Vorbis and
    // WAV are both in it, and differ in whether a player reads a gain from their tags.
    view.options.copiedFormats =
        kMp3AndWma | static_cast<std::uint32_t>(MusicFormat::Vorbis) | static_cast<std::uint32_t>(MusicFormat::Wav);
    view.options.convert = true;
    view.options.levelLoudness = static_cast<std::int32_t>(LevelLoudness::Track);
    const RunOutcome outcome = run.CopyAll();
    ASSERT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"a.mp3", "at level.mp3", "b.ogg", "c.wav", "loud.mp3"}));
    EXPECT_EQ(converter.leveled,
              (std::set<std::string>{MusicText("at level.mp3"), MusicText("b.ogg"), MusicText("loud.mp3")}));
    EXPECT_EQ(converter.converted, std::set<std::string>{MusicText("a.flac")});
    EXPECT_EQ(FileText(Card() / "loud.mp3"), std::string(3000, 'c')) << "the leveled copy";
    EXPECT_EQ(FileText(Card() / "at level.mp3"), FileText(Music() / "at level.mp3")) << "the song itself";
    EXPECT_EQ(FileText(Card() / "b.ogg"), std::string(3000, 'c')) << "the copy with its gain";
    EXPECT_EQ(FileText(Card() / "c.wav"), FileText(Music() / "c.wav")) << "no gain a player reads";
    // Keyed by path, so the order in which songs finish does not matter. c.wav must be absent,
    // while "at level.mp3" is present with gain 0: it was measured, though not changed.
    std::map<std::string, double> gains;
    for (const auto& level : outcome.leveled) gains[level.path] = level.gainDb;
    EXPECT_EQ(gains, (std::map<std::string, double>{{MusicText("a.flac"), 12},
                                                    {MusicText("at level.mp3"), 0},
                                                    {MusicText("b.ogg"), -10.5},
                                                    {MusicText("loud.mp3"), -10.5}}));
    EXPECT_TRUE(converter.albums[MusicText("loud.mp3")].empty()) << "each song alone";
}

TEST_F(LevelingRouteTest, ByAlbumEachSongIsLeveledWithTheSongsOfItsFolder) {
    WriteFile(Music() / "Band/One/1.mp3", 2000, 1);
    WriteFile(Music() / "Band/One/2.flac", 2000, 2);
    WriteFile(Music() / "Band/Two/3.mp3", 2000, 3);
    view.options.convert = true;
    view.options.keepFolders = true;
    view.options.levelLoudness = static_cast<std::int32_t>(LevelLoudness::Album);
    ASSERT_EQ(run.CopyAll().end, End::Completed);
    // The album lists its songs in name order and includes the song being leveled. The MP3 goes by
    // the leveled copy and the FLAC by conversion, yet both must get the same list, or their gains
    // would not match.
    const std::vector<std::string> one{MusicText("Band\\One\\1.mp3"), MusicText("Band\\One\\2.flac")};
    EXPECT_EQ(converter.albums[MusicText("Band\\One\\1.mp3")], one);
    EXPECT_EQ(converter.albums[MusicText("Band\\One\\2.flac")], one);
    // A folder with one song still gives an album of one, not the empty list that leveling by
    // track passes.
    EXPECT_EQ(converter.albums[MusicText("Band\\Two\\3.mp3")], std::vector<std::string>{MusicText("Band\\Two\\3.mp3")});
}

// A source that goes while a song is measured fails the run, as in a plain fill: no song is skipped for it.
TEST_F(LevelingRouteTest, ASourceGoneWhileLevelingFailsTheRun) {
    WriteFile(Music() / "gone.mp3", 2000, 1);
    WriteFile(Music() / "loud.mp3", 2000, 2);
    // The whole music folder goes, not just the song, so loud.mp3 is lost as well and skipping one
    // song would not help.
    converter.vanishes = Music();
    view.options.levelLoudness = static_cast<std::int32_t>(LevelLoudness::Track);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    // The message reads front() of a list expected to be empty; gtest evaluates it just when the
    // check has failed, and then there is an entry.
    EXPECT_TRUE(outcome.failedCopies.empty()) << outcome.failedCopies.front().reason;
}

TEST_F(LevelingRouteTest, ABuildWithoutAConverterRefusesToLevel) {
    WriteFile(Music() / "a.mp3", 2000, 1);
    // Undoes what the fixture's constructor set, so the run has no converter although leveling is
    // asked for.
    run.converter = nullptr;
    view.options.levelLoudness = static_cast<std::int32_t>(LevelLoudness::Track);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_NE(outcome.failure.find("levels no songs"), std::string::npos) << outcome.failure;
    // The refusal comes before anything is copied: a.mp3 must not arrive on the card unleveled.
    EXPECT_TRUE(CardNames().empty());
}

}  // namespace
}  // namespace velbrook
