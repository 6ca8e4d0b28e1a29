#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/StopFlag.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/RunOutcome.h"
#include "platform/SongFacts.h"
#include "support/EngineHost.h"
#include "support/FakeDisk.h"
#include "support/ScriptedView.h"

namespace velbrook::test {

// The engine wired to the real host layer: a music folder in a temporary
// folder and a card seen as the removable drive E:.
class EngineFixture : public testing::Test {
protected:
    EngineFixture();

    // Skips the test, with the reason, where the host cannot give it a card.
    void SetUp() override;

    // Puts a fresh card of `bytes` on E:; false, with MountRefusal(), when refused.
    bool MountCard(std::uint64_t bytes);
    const std::string& MountRefusal() const { return mountRefusal_; }

    std::filesystem::path Music() const { return host.Music(); }
    std::filesystem::path Card() const { return host.Card(); }
    std::string MusicText(const std::string& name = "") const;
    std::string TextOf(const std::filesystem::path& path) const { return host.TextOf(path); }
    // Files directly on the card, by name.
    std::vector<std::string> CardNames() const;
    // Every file on the card, as a path below it with "/", sorted.
    std::vector<std::string> CardTree() const;

    TempDir dir;
    EngineHost host{dir};
    FakeDisk disk{*host.api};
    ScriptedView view;
    StopFlag stop;
    RandomDraw random{[] { return std::int64_t{43200}; }, 12345};
    std::unique_ptr<FileSystemObject> ownFileSystem = host.factory->CreateFileSystemObject(kFileSystemProgId);
    FileSystemObject& fileSystem = *ownFileSystem;
    EngineContext context{view, stop, disk, fileSystem};
    // Fills of the view's request, each made anew as the window makes it.
    struct Runner {
        EngineFixture& fixture;
        // What converts songs for the runs; none, no conversion.
        Converter* converter = nullptr;
        // The library's tags for the runs; none, no rule and no ratings.
        SongCatalog* catalog = nullptr;
        // Over `api` instead of the fixture's disk.
        RunOutcome CopyAll(WindowsApi* api = nullptr);
    } run{*this};

private:
    std::string mountRefusal_;
};

}  // namespace velbrook::test
