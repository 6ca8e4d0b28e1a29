#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cards/TmpfsMount.h"
#include "common/StopFlag.h"
#include "copy_engine/Engine.h"
#include "copy_engine/RandomDraw.h"
#include "support/FakeDisk.h"
#include "support/ScriptedView.h"
#include "support/TestHost.h"

namespace velbrook::test {

// The engine wired to the real host layer: a music folder and a card folder
// in a temporary folder, the card folder pinned as the removable drive E:.
class EngineFixture : public testing::Test {
protected:
    EngineFixture();

    // Mounts a real tmpfs of `bytes` on the card folder; false when refused.
    bool MountCard(std::uint64_t bytes);

    std::filesystem::path Music() const { return dir.Path() / "music"; }
    std::filesystem::path Card() const { return dir.Path() / "card"; }
    std::string MusicText(const std::string& name = "") const;
    // Files directly on the card, by name.
    std::vector<std::string> CardNames() const;

    TempDir dir;
    TestHost host;
    FakeDisk disk{*host.api};
    ScriptedView view;
    StopFlag stop;
    RandomDraw random{[] { return std::int64_t{43200}; }, 12345};
    std::unique_ptr<Engine> engine = Engine::Create(view, stop, disk, *host.factory, random);
    FileSystemObject& fileSystem = *engine->fileSystem;
    EngineContext& context = engine->context;
    CommitGroup& group = engine->group;
    Capacity& capacity = engine->capacity;
    FileTransfer& transfer = engine->transfer;
    ShuffleCopyRun& run = engine->run;
    std::unique_ptr<TmpfsMount> mount;
};

}  // namespace velbrook::test
