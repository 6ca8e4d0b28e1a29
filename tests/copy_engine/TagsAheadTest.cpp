#include "copy_engine/TagsAhead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace velbrook {
namespace {

using Kind = ConversionFailed::Kind;

// Each song's tag is its name; "gone" is on no drive, "broken" cannot be read,
// "slow" takes a while. Counts the tags made.
class NamingTagger : public Converter {
public:
    std::string Codec(const std::string&) override { return "mp3"; }
    double Seconds(const std::string&) override { return 1; }
    TrackTag Track(const std::string&) override { return {}; }
    std::optional<ConvertedSong> Cached(const std::string&, const ConversionSettings&) override { return std::nullopt; }
    std::unique_ptr<ConversionJob> Prepare(const std::string&, const ConversionSettings&,
                                           std::span<const std::string>) override {
        return nullptr;
    }
    std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string&, const ConversionSettings&,
                                                      std::span<const std::string>) override {
        return nullptr;
    }
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string& source, const ConversionSettings&) override {
        // Thrown while the job is prepared, whereas "broken" fails when the job runs: both ways
        // must reach the taker as a result.
        if (source == "gone") throw ConversionFailed(Kind::SourceUnreadable, "its drive is not there");
        // The name is captured by value because the job runs after this call has returned.
        return std::make_unique<FunctionTagJob>([this, source]() -> std::optional<CardTag> {
            if (source == "broken") throw ConversionFailed(Kind::Undecodable, "unreadable tag");
            if (source == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(60));
            // Must come before the lock below: Meet locks the same mutex, which a thread may not
            // lock twice.
            if (source.starts_with("meet")) return CardTag{Meet() ? "together" : "alone", 4};
            const std::lock_guard lock(mutex);
            made.insert(source);
            return CardTag{source, 4};
        });
    }

    // Waits a while for another "meet" tag to be under way at the same time.
    bool Meet() {
        std::unique_lock lock(mutex);
        ++meeting;
        met.notify_all();
        // Waiting releases the mutex, which lets the other tag in to count itself. The count never
        // goes down, so the first to arrive still sees 2 after the second has left. When tags are
        // made one by one, the first waits out the five seconds and gets false.
        return met.wait_for(lock, std::chrono::seconds(5), [this] { return meeting >= 2; });
    }

    std::mutex mutex;
    std::condition_variable met;
    int meeting = 0;
    // Guarded by the mutex, and a multiset so that a tag made twice counts twice.
    std::multiset<std::string> made;
};

std::string TagOf(const TagsAhead::Result& result) {
    if (const auto* failed = std::get_if<ConversionFailed>(&result)) return std::string("failed: ") + failed->what();
    const auto& tag = std::get<std::optional<CardTag>>(result);
    return tag ? tag->bytes : "none";
}

TEST(TagsAheadTest, EachSongGetsItsOwnTagInAnyOrderAndFailuresTellWhy) {
    NamingTagger tagger;
    int looks = 0;
    const auto look = [&looks] { ++looks; };
    {
        // The inner scope ends this object, with "left" asked for but never taken, before the
        // tagger's counts are read.
        TagsAhead ahead(tagger, {});
        for (const char* song : {"slow", "a", "gone", "broken", "b", "c"}) ahead.Ask(song);
        EXPECT_EQ(TagOf(ahead.Take("slow", look)), "slow");
        EXPECT_GT(looks, 0) << "the window is served while the engine waits";
        // "a" was asked for before "gone" and is passed over here, which is why taking it later
        // counts as out of order.
        EXPECT_EQ(TagOf(ahead.Take("gone", look)), "failed: its drive is not there");
        EXPECT_EQ(TagOf(ahead.Take("broken", look)), "failed: unreadable tag");
        EXPECT_EQ(TagOf(ahead.Take("c", look)), "c") << "b, passed over, is not waited for";
        EXPECT_EQ(TagOf(ahead.Take("a", look)), "a") << "taken out of order: made again";
        EXPECT_EQ(TagOf(ahead.Take("never asked", look)), "never asked");
        ahead.Ask("left");
    }
    const std::lock_guard lock(tagger.mutex);
    EXPECT_EQ(tagger.made.count("slow"), 1u);
    EXPECT_EQ(tagger.made.count("c"), 1u);
    // One or two: the passed-over tag may or may not have been made before it was dropped, and the
    // later take makes it again.
    EXPECT_GE(tagger.made.count("a"), 1u);
}

// The tags of songs drawn ahead are made side by side: one album's cover
// fitting does not hold up the next album's.
TEST(TagsAheadTest, TagsDrawnAheadAreMadeSideBySide) {
    // hardware_concurrency may also return 0 when the number is not known, and the test is skipped
    // then too.
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: tags are made one at a time";
    NamingTagger tagger;
    TagsAhead ahead(tagger, {});
    ahead.Ask("meet 1");
    // Both are asked for before either is taken; otherwise the first would have nobody to meet and
    // would come back as "alone".
    ahead.Ask("meet 2");
    EXPECT_EQ(TagOf(ahead.Take("meet 1", [] {})), "together");
    EXPECT_EQ(TagOf(ahead.Take("meet 2", [] {})), "together");
}

}  // namespace
}  // namespace velbrook
