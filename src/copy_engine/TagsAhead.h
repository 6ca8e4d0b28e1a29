#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/Converter.h"

namespace velbrook {

// The player tags of the MP3s drawn ahead, made on worker threads (up to
// four) while the songs before them go to the card: reading a tag and
// fitting its cover can take longer than copying the song. Asked and taken
// from the engine's thread only, in the order of the draw; a song taken out
// of that order is made again.
class TagsAhead {
public:
    using Result = std::variant<std::optional<CardTag>, ConversionFailed>;

    TagsAhead(Converter& tagger, ConversionSettings settings);
    // Waits for the tags under way; the others are dropped.
    ~TagsAhead();
    TagsAhead(const TagsAhead&) = delete;
    TagsAhead& operator=(const TagsAhead&) = delete;

    // A worker starts on the song's tag once those asked before are under way.
    void Ask(const std::string& path);
    // The song's tag, asked now when it was not, waiting for it and calling
    // `whileWaiting` between looks. Tags asked before it and not taken are dropped.
    Result Take(const std::string& path, const std::function<void()>& whileWaiting);

private:
    struct Job {
        std::string path;
        std::unique_ptr<PlayerTagJob> job;
        std::optional<Result> result;
    };

    void Work();

    Converter& tagger_;
    const ConversionSettings settings_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // In the order asked; a free worker takes the first waiting.
    std::deque<std::shared_ptr<Job>> asked_;
    std::deque<std::shared_ptr<Job>> waiting_;
    bool closing_ = false;
    std::vector<std::jthread> workers_;
};

}  // namespace velbrook
