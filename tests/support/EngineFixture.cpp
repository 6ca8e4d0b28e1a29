#include "support/EngineFixture.h"

#include <algorithm>

namespace velbrook::test {

namespace fs = std::filesystem;

namespace {

std::string MakeFolders(const TempDir& dir) {
    fs::create_directories(dir.Path() / "music");
    fs::create_directories(dir.Path() / "card");
    return "E: " + (dir / "card") + " removable-folder\n";
}

}  // namespace

EngineFixture::EngineFixture() : host(MakeFolders(dir)) {
    view.source = MusicText();
    view.destination = "E:\\";
}

bool EngineFixture::MountCard(std::uint64_t bytes) {
    mount = std::make_unique<TmpfsMount>(Card().string(), bytes);
    return mount->Mounted();
}

std::string EngineFixture::MusicText(const std::string& name) const {
    return TextOf(name.empty() ? Music().string() : (Music() / name).string());
}

std::vector<std::string> EngineFixture::CardNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Card())) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velbrook::test
