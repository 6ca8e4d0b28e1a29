/*
 * Decides how each song reaches the card and brings converted songs back to the copy. Of starts
 * from the route Probed finds by format or codec and raises a plain copy to leveling where the
 * settings ask for it. AskIfConverted queues songs early, and Wait collects the outcome and
 * reports it to the view and the fates. StartConverting must run before Ask or Wait, which use the
 * queue it creates.
 */
#include "copy_engine/ConversionRoute.h"

#include <algorithm>
#include <thread>

#include "copy_engine/RunFailure.h"

namespace velbrook {

namespace {

constexpr const char* kNoProbe = "this build of Velbrook cannot tell AAC from Apple Lossless";
constexpr const char* kComputerDiskFull =
    "Converting stopped because the computer's disk is full, and the converted songs kept there free no room.";

bool LeveledAsCopied(const std::string& path) {
    const auto format = FormatOf(path);
    return format == MusicFormat::Mp3 || format == MusicFormat::Aac || format == MusicFormat::Vorbis ||
           format == MusicFormat::Opus || format == MusicFormat::Flac;
}

}  // namespace

void ConversionRoute::StartConverting(const ConversionSettings& settings, AlbumOf albumOf) {
    settings_ = settings;
    albumOf_ = std::move(albumOf);
    // Runs inside the queue's Ask, so the album and the route are looked up on the engine's
    // thread, not by workers.
    const auto prepare = [this](const std::string& path) {
        const std::vector<std::string> album = albumOf_ ? albumOf_(path) : std::vector<std::string>{};
        if (Of(path).route == Route::Level) return converter_->PrepareLeveledCopy(path, settings_, album);
        return converter_->Prepare(path, settings_, album);
    };
    conversions_.emplace(prepare, std::max(std::thread::hardware_concurrency(), 1U));
}

ConversionRoute::Found ConversionRoute::Of(const std::string& path) {
    Found found = Probed(path);
    // Leveling changes copied MP3s' frames, and the tags of the formats whose players read a gain there.
    if (found.route == Route::Copy && settings_.level && LeveledAsCopied(path)) found.route = Route::Level;
    return found;
}

ConversionRoute::Found ConversionRoute::Probed(const std::string& path) {
    // The name tells most routes; only a probed codec is kept, so memory does not grow with each song drawn.
    if (formats_.Converts(path)) return {Route::Convert, {}};
    if (!formats_.ProbesCodec(path)) return {Route::Copy, {}};
    if (const auto known = probed_.find(path); known != probed_.end()) return known->second;
    Found found;
    // An .m4a may hold Apple Lossless, which players that take AAC refuse.
    try {
        // Caught below, so a missing converter refuses the song like an unreadable one.
        if (!converter_) throw ConversionFailed(ConversionFailed::Kind::Undecodable, kNoProbe);
        const std::string codec = converter_->Codec(path);
        if (codec != "aac") {
            // With a codec of "alac", the song is converted when formats_.convert is set and
            // refused otherwise; the reason is filled in either way.
            found.route = formats_.convert ? Route::Convert : Route::Refuse;
            found.reason = "its audio is " + codec + ", not AAC; converting to MP3 in Tool > Options would take it";
        }
    } catch (const ConversionFailed& failed) {
        found = {Route::Refuse, std::string("it cannot be read as AAC: ") + failed.what()};
    }
    // Refusals are kept too: a song that failed its probe is not tried again.
    probed_.emplace(path, found);
    return found;
}

void ConversionRoute::AskIfConverted(const std::string& path) {
    if (!conversions_) return;
    const Route route = Of(path).route;
    if (route == Route::Convert || route == Route::Level) conversions_->Ask(path);
}

std::optional<ConvertedSong> ConversionRoute::Wait(const std::string& path) {
    using Kind = ConversionFailed::Kind;
    auto result = conversions_->Take(path, [this] {
        // Yield comes first, so a stop raised during it ends the wait at once.
        view_.Yield();
        return !stop_.raised;
    });
    if (auto* song = std::get_if<ConvertedSong>(&result)) {
        if (song->estimate) view_.SizeEstimated(path);
        if (song->level) fates_.Leveled(path, *song->level);
        return std::move(*song);
    }
    const auto& failed = std::get<ConversionFailed>(result);
    switch (failed.kind) {
        // A stop is no fault of the song, so no fate is recorded.
        case Kind::Stopped: break;
        case Kind::SourceUnreadable:
            fates_.SourceFailed(path, FileError(path + ": " + failed.what(), FailureScope::SourceFile));
            break;
        case Kind::Undecodable:
        case Kind::NoRoom: fates_.Failed(path, std::string("it cannot be converted: ") + failed.what()); break;
        // Unlike the other failures, which cost one song, this ends the run.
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
