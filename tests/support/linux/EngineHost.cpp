/*
 * Runs the engine's tests on Linux over a TestHost, with a plain folder standing as drive E: until
 * MountCard puts a tmpfs of the wanted size on it. The public pointers lead into Parts, so they
 * are valid only as long as this object.
 */
#include "support/EngineHost.h"

#include <sys/mount.h>

#include "cards/TmpfsMount.h"
#include "support/TestHost.h"

namespace velbrook::test {

namespace fs = std::filesystem;

// Member order matters: host's initializer uses card, and its comma expression creates both
// folders before the drive line naming the card is passed on. The mount, declared last, is
// released before the host.
struct EngineHost::Parts {
    explicit Parts(const TempDir& dir)
        : music(dir.Path() / "music"),
          card(dir.Path() / "card"),
          host((fs::create_directories(music), fs::create_directories(card),
                "E: " + card.string() + " removable-folder\n")) {}

    fs::path music;
    fs::path card;
    TestHost host;
    std::unique_ptr<TmpfsMount> mount;
};

EngineHost::EngineHost(const TempDir& dir) : parts_(std::make_unique<Parts>(dir)) {
    api = parts_->host.api.get();
    factory = parts_->host.factory.get();
}

EngineHost::~EngineHost() = default;

std::string EngineHost::Unavailable() const { return {}; }

fs::path EngineHost::Music() const { return parts_->music; }

fs::path EngineHost::Card() const { return parts_->card; }

std::string EngineHost::TextOf(const fs::path& path) const { return test::TextOf(path.string()); }

std::string EngineHost::MountCard(std::uint64_t bytes) {
    parts_->mount = std::make_unique<TmpfsMount>(parts_->card.string(), bytes);
    return parts_->mount->Mounted() ? std::string{} : "cannot mount a tmpfs here: " + parts_->mount->Reason();
}

bool EngineHost::MakeCardReadOnly() {
    // Remounting changes a mount that already exists, so this returns false unless something is
    // mounted on the card folder.
    return ::mount(nullptr, parts_->card.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace velbrook::test
