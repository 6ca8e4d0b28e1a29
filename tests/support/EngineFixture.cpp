/*
 * Gives the copy engine's tests a music folder, a card at E: and a way to run a fill between them.
 * The constructor sets the view's two ends, and SetUp skips the test when the host reports a
 * reason it cannot be used. Runner then builds a new FillRun from the fixture's state for each
 * call.
 */
#include "support/EngineFixture.h"

#include <algorithm>

#include "copy_engine/FillRun.h"

namespace velbrook::test {

namespace fs = std::filesystem;

EngineFixture::EngineFixture() {
    view.source = MusicText();
    view.destination = "E:\\";
}

void EngineFixture::SetUp() {
    const std::string reason = host.Unavailable();
    if (!reason.empty()) GTEST_SKIP() << reason;
}

RunOutcome EngineFixture::Runner::CopyAll(WindowsApi* api) {
    // A test may pass its own WindowsApi to take the place of the fixture's disk; null means the
    // fixture's.
    FillRun fill(fixture.view.Request(), {fixture.view, fixture.stop, api ? *api : fixture.disk, fixture.fileSystem,
                                          fixture.random, nullptr, converter, catalog});
    return fill.CopyAll();
}

bool EngineFixture::MountCard(std::uint64_t bytes) {
    mountRefusal_ = host.MountCard(bytes);
    return mountRefusal_.empty();
}

std::string EngineFixture::MusicText(const std::string& name) const {
    // Joining an empty name would leave a separator at the end of the folder's path.
    return TextOf(name.empty() ? Music() : Music() / name);
}

std::vector<std::string> EngineFixture::CardNames() const {
    std::vector<std::string> names;
    for (const auto& entry : EntriesOf(Card())) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so tests can compare the list only once it is sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> EngineFixture::CardTree() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Card())) {
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), Card()).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace velbrook::test
