/*
 * Makes player tags on worker threads and hands each over when its song's turn comes. Ask puts a
 * job in asked_ and, unless it failed, in waiting_; Work runs it and stores the result; Take finds
 * it in asked_ and waits for that result. One mutex guards both queues, the closing flag and the
 * stored results, and changed_ wakes workers and Take alike.
 */
#include "copy_engine/TagsAhead.h"

#include <algorithm>
#include <chrono>

namespace velbrook {

namespace {

// How long the engine's thread waits between its yields to the window.
constexpr auto kLook = std::chrono::milliseconds(20);

}  // namespace

TagsAhead::TagsAhead(Converter& tagger, ConversionSettings settings) : tagger_(tagger), settings_(settings) {
    // More would only contend with the copy for the processors of a small machine.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    // Threads start last, when the members Work uses exist; workers_ is declared last, so they are
    // also joined before those members go.
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

TagsAhead::~TagsAhead() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
}

void TagsAhead::Ask(const std::string& path) {
    auto job = std::make_shared<Job>();
    job->path = path;
    try {
        job->job = tagger_.PreparePlayerTag(path, settings_);
    } catch (const ConversionFailed& failed) {
        // No worker sees a song refused here: its result is set, so Take returns it without
        // waiting.
        job->result = failed;
    }
    const std::lock_guard lock(mutex_);
    asked_.push_back(job);
    if (!job->result) waiting_.push_back(std::move(job));
    changed_.notify_all();
}

TagsAhead::Result TagsAhead::Take(const std::string& path, const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    // Songs drawn before it and not copied (no room, a refused name) need no tag.
    const auto asked = std::ranges::find(asked_, path, &Job::path);
    if (asked == asked_.end()) {
        // Ask locks the same mutex, so it must be free; the second Take then finds the song.
        lock.unlock();
        Ask(path);
        return Take(path, whileWaiting);
    }
    const std::shared_ptr<Job> job = *asked;
    asked_.erase(asked_.begin(), asked + 1);
    // With A, B and C asked, taking B leaves C; an A not yet begun leaves waiting_ too, while B
    // stays.
    std::erase_if(waiting_, [&](const auto& waiting) {
        return std::ranges::find(asked_, waiting) == asked_.end() && waiting != job;
    });
    while (!job->result) {
        if (changed_.wait_for(lock, kLook, [&] { return job->result.has_value(); })) break;
        // Workers need the lock to store a result, so it is not held during the callback.
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
    return std::move(*job->result);
}

void TagsAhead::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (closing_) return;
        const std::shared_ptr<Job> job = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        Result result = std::optional<CardTag>{};
        try {
            result = job->job->Run();
        } catch (const ConversionFailed& failed) {
            result = failed;
        } catch (const std::exception& error) {
            // An exception leaving the thread would end the program, so it becomes the song's
            // result.
            result = ConversionFailed(ConversionFailed::Kind::Undecodable, error.what());
        }
        lock.lock();
        job->result = std::move(result);
        changed_.notify_all();
    }
}

}  // namespace velbrook
