/*
 * Checks that ConversionQueue hands over a song whose job is already Known() without a free
 * worker. The queue has one worker, which HeldJob blocks until the test sets a shared flag;
 * KnownJob is then asked for and must arrive meanwhile.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "copy_engine/ConversionQueue.h"

namespace velbrook {
namespace {

// Holds its worker until the test lets it go.
class HeldJob : public ConversionJob {
public:
    explicit HeldJob(std::mutex& mutex, std::condition_variable& released, bool& free)
        : mutex_(mutex), released_(released), free_(free) {}
    ConvertedSong Run(const std::atomic<bool>&) override {
        std::unique_lock lock(mutex_);
        // The predicate makes this safe against a wake-up that comes before the wait or without
        // cause.
        released_.wait(lock, [this] { return free_; });
        return {"held", 1, false, nullptr, {}};
    }

private:
    std::mutex& mutex_;
    std::condition_variable& released_;
    bool& free_;
};

class KnownJob : public ConversionJob {
public:
    ConvertedSong Run(const std::atomic<bool>&) override { return {"known", 2, false, nullptr, {}}; }
    bool Known() const override { return true; }
};

// A song known when its job is made is handed over at once, though every worker is busy.
TEST(ConversionQueueTest, ASongKnownAlreadyWaitsForNoWorker) {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
    ConversionQueue queue(
        [&](const std::string& source) -> std::unique_ptr<ConversionJob> {
            if (source == "held") return std::make_unique<HeldJob>(mutex, released, free);
            return std::make_unique<KnownJob>();
        },
        1);
    queue.Ask("held");
    const auto asked = std::chrono::steady_clock::now();
    int looks = 0;
    // The callback runs while Take waits and returns false at the hundredth look, so a queue that
    // does wait ends in a failed assertion, not a hang.
    const auto result = queue.Take("known", [&] { return ++looks < 100; });
    ASSERT_TRUE(std::holds_alternative<ConvertedSong>(result));
    EXPECT_EQ(std::get<ConvertedSong>(result).path, "known");
    EXPECT_EQ(looks, 0) << "it waited";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    {
        const std::lock_guard lock(mutex);
        free = true;
    }
    released.notify_all();
    // The flag is set by now, so this wait can end.
    const auto held = queue.Take("held", [] { return true; });
    EXPECT_EQ(std::get<ConvertedSong>(held).path, "held");
}

}  // namespace
}  // namespace velbrook
