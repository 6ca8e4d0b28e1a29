#include "copy_engine/ConversionRoute.h"

#include <algorithm>
#include <thread>

#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kNoProbe = "this build of Velbrook cannot tell AAC from Apple Lossless";
constexpr const char* kComputerDiskFull =
    "Converting stopped because the computer's disk is full, and the converted songs kept there free no room.";

}  // namespace

void ConversionRoute::StartConverting(const ConversionSettings& settings) {
    conversions_.emplace(*converter_, settings, std::max(std::thread::hardware_concurrency(), 1U));
}

ConversionRoute::Found ConversionRoute::Of(const std::string& path) {
    // The name tells most routes; only a probed codec is kept, so memory does not grow with each song drawn.
    if (formats_.Converts(path)) return {Route::Convert, {}};
    if (!formats_.ProbesCodec(path)) return {Route::Copy, {}};
    if (const auto known = probed_.find(path); known != probed_.end()) return known->second;
    Found found;
    // An .m4a may hold Apple Lossless, which players that take AAC refuse.
    try {
        if (!converter_) throw ConversionFailed(ConversionFailed::Kind::Undecodable, kNoProbe);
        const std::string codec = converter_->Codec(path);
        if (codec != "aac") {
            found.route = formats_.convert ? Route::Convert : Route::Refuse;
            found.reason = "its audio is " + codec + ", not AAC; converting to MP3 in Tool > Options would take it";
        }
    } catch (const ConversionFailed& failed) {
        found = {Route::Refuse, std::string("it cannot be read as AAC: ") + failed.what()};
    }
    probed_.emplace(path, found);
    return found;
}

void ConversionRoute::AskIfConverted(const std::string& path) {
    if (conversions_ && Of(path).route == Route::Convert) conversions_->Ask(path);
}

std::optional<ConvertedSong> ConversionRoute::Wait(const std::string& path) {
    using Kind = ConversionFailed::Kind;
    auto result = conversions_->Take(path, [this] {
        view_.Yield();
        return !stop_.raised;
    });
    if (auto* song = std::get_if<ConvertedSong>(&result)) {
        if (song->estimate) view_.SizeEstimated(path);
        return std::move(*song);
    }
    const auto& failed = std::get<ConversionFailed>(result);
    switch (failed.kind) {
        case Kind::Stopped: break;
        case Kind::SourceUnreadable:
            fates_.SourceFailed(path, FileError(path + ": " + failed.what(), FailureScope::SourceFile));
            break;
        case Kind::Undecodable:
        case Kind::NoRoom: fates_.Failed(path, std::string("it cannot be converted: ") + failed.what()); break;
        case Kind::DiskFull: throw RunFailure(std::string(kComputerDiskFull) + "\r\n" + failed.what());
    }
    return std::nullopt;
}

TrackTag ConversionRoute::TrackOf(const std::string& path) {
    if (!converter_) return {};
    try {
        return converter_->Track(path);
    } catch (const std::exception&) {
        // An unreadable song goes by its name here; its copy tells what is wrong with it.
        return {};
    }
}

}  // namespace velbrook
