#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/Converter.h"

namespace velbrook {

// Songs converted on worker threads ahead of the copy that needs them, one
// worker per core: while one song goes to the card, the next ones drawn are
// converted. The queue is asked and waited on from the engine's thread only.
class ConversionQueue {
public:
    using Result = std::variant<ConvertedSong, ConversionFailed>;
    // Makes a song's job on the engine's thread; throws ConversionFailed.
    using Prepare = std::function<std::unique_ptr<ConversionJob>(const std::string& source)>;

    ConversionQueue(Prepare prepare, unsigned workers);
    // Cancels the conversions under way and waits for the workers.
    ~ConversionQueue();
    ConversionQueue(const ConversionQueue&) = delete;
    ConversionQueue& operator=(const ConversionQueue&) = delete;

    // Starts converting `source` unless it is under way already.
    void Ask(const std::string& source);
    // The conversion of `source` (asked now when it was not), waiting for it
    // and calling `keepWaiting` between looks; Kind::Stopped when that said no.
    Result Take(const std::string& source, const std::function<bool()>& keepWaiting);
    // Drops every conversion not taken, cancelling those under way.
    void Cancel();

    unsigned Workers() const { return static_cast<unsigned>(workers_.size()); }

private:
    struct Job {
        std::unique_ptr<ConversionJob> job;
        std::optional<Result> result;
        bool running = false;
    };

    void Work();

    const Prepare prepare_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    std::deque<std::shared_ptr<Job>> waiting_;
    std::atomic<bool> cancel_{false};
    bool closing_ = false;
    std::vector<std::jthread> workers_;
};

}  // namespace velbrook
