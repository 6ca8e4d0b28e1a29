/*
 * Runs the engine's tests on Windows against the real API and a card already mapped as E:. The
 * constructor checks that card first and empties it only if the check passes; otherwise the reason
 * is kept for Unavailable.
 */
#include "support/EngineHost.h"

#include <cstdlib>

#include "platform/win32/Win32ObjectFactory.h"
#include "platform/win32/Win32WindowsApi.h"

namespace velbrook::test {

namespace fs = std::filesystem;

namespace {

// The test script maps a card of its own as the removable E: and says so in
// VELBROOK_TEST_CARD; only then is E: emptied before each test.
constexpr const char* kCardRoot = "E:\\";

std::string CheckCard(WindowsApi& api) {
    const char* card = std::getenv("VELBROOK_TEST_CARD");
    // The null test comes first because a std::string cannot be built from a null pointer.
    if (!card || std::string(card) != "E:") return "VELBROOK_TEST_CARD is not E:, so no test card is mapped";
    if (api.GetDriveTypeA(kCardRoot) != DRIVE_REMOVABLE) return "E: is not a removable drive";
    return {};
}

void EmptyCard() {
    // EntriesOf returns a finished list, so deleting entries does not disturb a listing still
    // under way.
    for (const auto& entry : EntriesOf(kCardRoot)) fs::remove_all(entry.path());
}

}  // namespace

struct EngineHost::Parts {
    fs::path music;
    std::string unavailable;
    Win32WindowsApi api;
    // Initialized from api, which must therefore stay declared above it.
    Win32ObjectFactory factory{api};
};

EngineHost::EngineHost(const TempDir& dir) : parts_(std::make_unique<Parts>()) {
    parts_->music = dir.Path() / "music";
    fs::create_directories(parts_->music);
    parts_->unavailable = CheckCard(parts_->api);
    // This deletes everything on E:, so it must stay behind the check.
    if (parts_->unavailable.empty()) EmptyCard();
    api = &parts_->api;
    factory = &parts_->factory;
}

EngineHost::~EngineHost() = default;

std::string EngineHost::Unavailable() const { return parts_->unavailable; }

fs::path EngineHost::Music() const { return parts_->music; }

fs::path EngineHost::Card() const { return kCardRoot; }

std::string EngineHost::TextOf(const fs::path& path) const {
    // make_preferred changes a path in place, hence the copy; "a/b" becomes "a\b". The UTF-8 bytes
    // are then copied one by one, since u8string may not return a std::string.
    const std::u8string text = fs::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

std::string EngineHost::MountCard(std::uint64_t) {
    return "a card of a chosen size cannot be mounted from inside Windows; the Linux run covers it";
}

bool EngineHost::MakeCardReadOnly() { return false; }

}  // namespace velbrook::test
