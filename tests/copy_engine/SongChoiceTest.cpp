/*
 * Checks which songs a run may draw and how often. The first tests work on the parts alone: a
 * choice turns each song's facts into a verdict and a weight, the songs with a verdict of Drawn
 * enter the pool, and a random position within the pool's total weight picks one. The later tests
 * do whole runs on a card with a catalog that supplies tags by file name, and watch what is
 * copied, what is counted as left out, and whether tags are read at all. Runs that must fail have
 * an old song on the card and deletion switched on, so a run that deletes too early is caught.
 */
#include "copy_engine/SongChoice.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "copy_engine/DrawPool.h"
#include "copy_engine/FillRun.h"
#include "copy_engine/RandomDraw.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using End = RunOutcome::End;
using test::WriteFile;

TEST(RatingWeightTest, TheTableTheUserSees) {
    // An unrated song weighs as much as one star, so it stays in the draw, while 0 stars takes a
    // song out of it.
    const std::pair<std::int32_t, std::uint8_t> rows[] = {
        {SongFacts::kUnrated, 1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 8}};
    for (const auto& [rating, weight] : rows) EXPECT_EQ(RatingWeight(rating), weight) << rating;
}

// Ten thousand draws from songs of every rating class, a hundred of each:
// each class's share is its weights' share, within two points.
TEST(RatingWeightTest, EachClassIsDrawnByItsWeight) {
    constexpr int kPerClass = 100;
    constexpr int kDraws = 10000;
    const std::array<std::int32_t, 7> classes = {SongFacts::kUnrated, 0, 1, 2, 3, 4, 5};
    std::vector<SongFacts> facts;
    for (const std::int32_t rating : classes) {
        for (int i = 0; i < kPerClass; ++i) facts.push_back({.rating = rating});
    }
    const SongChoice choice(std::nullopt, true, facts);
    // The weights alone put no song into the pool: it is filled by the inserts below, and the
    // indexes it gives back are those of the facts.
    DrawPool pool(facts.size(), choice.Weights());
    for (std::uint32_t i = 0; i < facts.size(); ++i) {
        if (choice.Of(i) == SongChoice::Verdict::Drawn) pool.Insert(i);
    }
    EXPECT_EQ(pool.Count(), 6 * kPerClass) << "0 stars: no chance, not in the draw";
    std::map<std::int32_t, int> drawn;
    // Both arguments are constants, not values taken from the system, so the shares below do not
    // hang on when the test runs.
    RandomDraw random([] { return std::int64_t{0}; }, 2027);
    for (int i = 0; i < kDraws; ++i) {
        random.Randomize();
        // A drawn song is not removed, so the total weight stays at 100 * 20 = 2000 and every draw
        // has the same chances.
        ++drawn[facts[pool.IndexAtWeight(RandomDraw::Position(pool.Weight(), random.Rnd()))].rating];
    }
    double total = 0;
    // The weights add up to 1 + 0 + 1 + 2 + 3 + 5 + 8 = 20, so five stars should get 8/20 = 40 %
    // of the draws and an unrated song's class 5 %. At 40 % the standard deviation over 10000
    // draws is about half a point, which leaves the two points allowed some room.
    for (const std::int32_t rating : classes) total += RatingWeight(rating);
    for (const std::int32_t rating : classes) {
        const double share = static_cast<double>(drawn[rating]) / kDraws;
        EXPECT_NEAR(share, RatingWeight(rating) / total, 0.02) << "rating " << rating;
    }
}

TEST(RatingWeightTest, ATakenSongTakesItsWeightWithIt) {
    const std::vector<SongFacts> facts = {{.rating = 5}, {.rating = 1}, {.rating = 0}, {}};
    // No song here has more than 100 plays, so the negated term lets all four through and the
    // verdicts depend on the ratings alone.
    const SongChoice choice(SongQuery::Parse("-plays:>100"), true, facts);
    DrawPool pool(facts.size(), choice.Weights());
    for (std::uint32_t i = 0; i < facts.size(); ++i) {
        if (choice.Of(i) == SongChoice::Verdict::Drawn) pool.Insert(i);
    }
    EXPECT_EQ(choice.Of(2), SongChoice::Verdict::NoChance);
    // The weights are 8, 1, 0 and 1. Positions count from 1: 1 to 8 fall on song 0, 9 on song 1
    // and 10 on song 3, and song 2 has none.
    EXPECT_EQ(pool.Weight(), 10);
    EXPECT_EQ(pool.IndexAtWeight(8), 0u);
    EXPECT_EQ(pool.IndexAtWeight(9), 1u);
    EXPECT_EQ(pool.IndexAtWeight(10), 3u);
    // Without song 0 the later songs move down by its 8 positions, so position 1 is now song 1 and
    // position 2 is song 3.
    pool.Remove(0);
    EXPECT_EQ(pool.Weight(), 2);
    EXPECT_EQ(pool.IndexAtWeight(1), 1u);
    EXPECT_EQ(pool.IndexAtWeight(2), 3u);
}

// The tags of the test's songs, by file name; a scan the run asks for is counted.
class NamedCatalog : public SongCatalog {
public:
    std::vector<SongFacts> FactsOf(const PathStore& songs, const std::function<bool()>&,
                                   const Progress& progress) override {
        ++scans;
        std::vector<SongFacts> facts;
        for (std::size_t i = 0; i < songs.Count(); ++i) {
            // The store gives path texts with backslashes. Without one, rfind gives npos and
            // adding 1 wraps to 0, so the whole text is the name.
            const std::string path(songs.At(i));
            const auto found = byName.find(path.substr(path.rfind('\\') + 1));
            // A name not in the map still gets an entry, because the facts must line up with the
            // songs by index.
            facts.push_back(found == byName.end() ? SongFacts{} : found->second);
        }
        // Calling an empty std::function would throw, so the progress is told only when there is
        // someone to tell.
        if (progress) progress(songs.Count());
        return facts;
    }

    std::map<std::string, SongFacts> byName;
    int scans = 0;
};

class SongChoiceRunTest : public test::EngineFixture {
protected:
    void SetUp() override {
        const std::pair<const char*, SongFacts> songs[] = {
            {"rock90s.mp3", {.genre = "Rock", .year = 1994, .rating = 4}},
            {"rock70s.mp3", {.genre = "Rock", .year = 1975, .rating = 2}},
            {"live.mp3", {.artist = "Queen Live", .genre = "Rock", .year = 1996, .rating = 5}},
            {"pop.mp3", {.genre = "Pop", .year = 1992, .rating = 5}},
            {"hated.mp3", {.genre = "Rock", .year = 1993, .rating = 0}},
            {"untagged.mp3", {}},
        };
        for (const auto& [name, facts] : songs) {
            // The map's size before the insertion gives each file its own number, 1 to 6; the
            // insertion must therefore come after the write.
            WriteFile(Music() / name, 1000, static_cast<int>(catalog.byName.size()) + 1);
            catalog.byName[name] = facts;
        }
        run.catalog = &catalog;
    }

    NamedCatalog catalog;
};

TEST_F(SongChoiceRunTest, OnlySongsThatMeetTheRuleReachTheCard) {
    view.rule = "genre:rock year:1990..1999 -artist:live";
    view.exclusions = "*hated*";
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_EQ(CardNames(), std::vector<std::string>{"rock90s.mp3"});
    // The four are rock70s.mp3 by its year, live.mp3 by its artist, pop.mp3 by its genre and
    // untagged.mp3, which has neither genre nor year. hated.mp3 would meet the rule, so it counts
    // as excluded only.
    EXPECT_EQ(outcome.outsideRule, 4) << "the exclusions still apply: hated.mp3 is excluded";
    EXPECT_EQ(outcome.excluded, 1);
    EXPECT_EQ(catalog.scans, 1);
}

TEST_F(SongChoiceRunTest, ASongRatedToNoChanceIsNeverDrawnAndTheRestFillTheCard) {
    view.options.weighRatings = true;
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Completed) << outcome.failure;
    EXPECT_EQ(outcome.copied, 5);
    EXPECT_EQ(outcome.noChance, 1);
    EXPECT_FALSE(fs::exists(Card() / "hated.mp3"));
}

// The catalog is set, as for the other tests, so a count of 0 means the run did not ask for it.
// hated.mp3 is copied too: its rating matters only when ratings are weighed.
TEST_F(SongChoiceRunTest, WithoutARuleOrRatingsNoTagIsRead) {
    EXPECT_EQ(run.CopyAll().copied, 6);
    EXPECT_EQ(catalog.scans, 0);
}

TEST_F(SongChoiceRunTest, ARunWhoseRuleMeetsNoSongOrDoesNotReadDeletesNothing) {
    view.beforeCopying = kDeleteOldSongs;
    WriteFile(Card() / "old.mp3", 100, 9);
    // The second rule fails at "colour", which has index 11; the message counts from 1 and says
    // 12.
    const std::pair<const char*, const char*> rules[] = {
        {"genre:jazz", "No song of the source meets the rule"},
        {"genre:rock colour:red", "The rule does not read at character 12: there is no field \"colour\""},
    };
    for (const auto& [rule, says] : rules) {
        view.rule = rule;
        const RunOutcome outcome = run.CopyAll();
        EXPECT_EQ(outcome.end, End::Failed) << rule;
        EXPECT_TRUE(outcome.failure.starts_with(says)) << outcome.failure;
        EXPECT_EQ(CardNames(), std::vector<std::string>{"old.mp3"}) << rule;
    }
    view.rule.clear();
    // With the rule cleared, weighing the ratings is the one thing left that needs tags, so the
    // missing catalog alone causes the refusal.
    view.options.weighRatings = true;
    run.catalog = nullptr;
    const RunOutcome refused = run.CopyAll();
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.failure.starts_with("This build of Velbrook reads no tags.")) << refused.failure;
    EXPECT_EQ(CardNames(), std::vector<std::string>{"old.mp3"});
}

// The source goes while its tags are read: the run fails before the card is touched.
TEST_F(SongChoiceRunTest, ASourceGoneWhileItsTagsAreReadFailsTheRunAndDeletesNothing) {
    class VanishingCatalog : public SongCatalog {
    public:
        explicit VanishingCatalog(fs::path music) : music_(std::move(music)) {}
        std::vector<SongFacts> FactsOf(const PathStore& songs, const std::function<bool()>&, const Progress&) override {
            // The songs were already listed when this is called. The facts returned still match
            // them in number, so the failure has to come from the run looking at its source again.
            // As these facts meet no rule on genre, a run without that look would blame the rule
            // instead.
            fs::remove_all(music_);
            return std::vector<SongFacts>(songs.Count());
        }

    private:
        fs::path music_;
    } vanishing(Music());
    run.catalog = &vanishing;
    view.rule = "genre:rock";
    view.beforeCopying = kDeleteOldSongs;
    WriteFile(Card() / "old.mp3", 100, 9);
    const RunOutcome outcome = run.CopyAll();
    EXPECT_EQ(outcome.end, End::Failed);
    EXPECT_TRUE(outcome.failure.starts_with("The source folder cannot be read.")) << outcome.failure;
    EXPECT_EQ(CardNames(), std::vector<std::string>{"old.mp3"});
    EXPECT_FALSE(view.Now(test::Step::Kind::Done)) << "no finishing step";
}

}  // namespace
}  // namespace velbrook
