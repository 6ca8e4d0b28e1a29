#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Converter.h"

namespace velbrook::test {

// A converter that converts nothing and finds no tag to rewrite: with
// player-safe tags on, every MP3 goes to the card as it is. For runs of
// players that imply those tags, where tags are not what the test is about.
class KeepingTagger : public Converter {
public:
    std::string Codec(const std::string&) override { throw Refusal(); }
    double Seconds(const std::string&) override { throw Refusal(); }
    TrackTag Track(const std::string&) override { return {}; }
    std::optional<ConvertedSong> Cached(const std::string&, const ConversionSettings&) override { return std::nullopt; }
    std::unique_ptr<ConversionJob> Prepare(const std::string&, const ConversionSettings&,
                                           std::span<const std::string>) override {
        throw Refusal();
    }
    std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string&, const ConversionSettings&,
                                                      std::span<const std::string>) override {
        throw Refusal();
    }
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string&, const ConversionSettings&) override {
        return std::make_unique<FunctionTagJob>([] { return CardTag{}; });
    }

private:
    static ConversionFailed Refusal() { return {ConversionFailed::Kind::Undecodable, "this test converts nothing"}; }
};

}  // namespace velbrook::test
