// The stored settings as a hand or another program may leave them: a value's
// name stays inside the hive or is refused, a value reads back as the bytes
// written, and the options read from any stored texts stay within the
// dialog's ranges, or the stored count is named as out of range.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzCheck.h"
#include "platform/PathMap.h"
#include "platform/linux/LinuxShellObject.h"
#include "platform/linux/RegistryHive.h"
#include "scripting/ScriptingError.h"
#include "settings/Settings.h"
#include "settings/StoredRunOptions.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        char pattern[] = "/tmp/velbrook-fuzz-settings.XXXXXX";
        return fs::path(::mkdtemp(pattern));
    }();
    return folder;
}

// Settings over the real shell object, whose hive lies in the fuzzing folder.
class HiveFactory : public velbrook::ObjectFactory {
public:
    std::unique_ptr<velbrook::FileSystemObject> CreateFileSystemObject(const std::string&) override { return nullptr; }
    std::unique_ptr<velbrook::ShellObject> CreateShellObject(const std::string&) override {
        const velbrook::XdgDirs dirs{Folder() / "home", Folder() / "config", Folder() / "data", Folder() / "state", {}};
        return std::make_unique<velbrook::LinuxShellObject>(Drives(), dirs);
    }

private:
    // The settings name no drive.
    class NoDrives : public velbrook::PathMap {
    public:
        std::optional<std::string> ToHost(const std::string&) const override { return std::nullopt; }
        std::optional<std::string> ToText(const std::string&) const override { return std::nullopt; }
    };
    static const velbrook::PathMap& Drives() {
        static const NoDrives none;
        return none;
    }
};

bool NamesAPlaceInside(const std::string& name) {
    std::error_code error;
    const fs::path hive = fs::weakly_canonical(Folder() / "hive", error);
    for (const auto& entry : fs::recursive_directory_iterator(Folder(), error)) {
        const fs::path found = fs::weakly_canonical(entry.path(), error);
        if (entry.is_regular_file() && !found.string().starts_with(hive.string() + "/")) return false;
    }
    return !name.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velbrook::fuzz::Expect;
    const auto parts = velbrook::fuzz::Parts(data, size);

    // One value by any name: stored inside the hive and read back, or refused.
    fs::remove_all(Folder() / "hive");
    const velbrook::RegistryHive hive(Folder() / "hive");
    const std::string text = parts.size() > 1 ? parts[1] : std::string{};
    try {
        hive.Write(parts[0], text);
        Expect(NamesAPlaceInside(parts[0]), "a value is stored inside the hive");
        Expect(hive.Read(parts[0]) == text, "a value reads back as the bytes written");
    } catch (const velbrook::ScriptingError&) {
        Expect(NamesAPlaceInside(parts[0]) || !fs::exists(Folder() / "hive"), "a refused name writes nothing");
    }

    // The options' values 5 to 13, each any text.
    HiveFactory factory;
    velbrook::Settings settings(factory);
    Expect(settings.CreateShellObject(), "the shell object over the hive");
    for (std::size_t i = 2; i < parts.size() && i < 11; ++i) {
        settings.WriteSetting(static_cast<std::int32_t>(i + 3), parts[i]);
    }
    const velbrook::RunOptions options = velbrook::ReadRunOptions(settings);
    Expect(options.songsPerFolder >= 0 && options.songsPerFolder <= 1'000'000, "songs per folder in range");
    Expect(options.keepFreeMB >= 0 && options.keepFreeMB <= 1'000'000, "room kept free in range");
    const std::string refusal = velbrook::StoredCountOutOfRange(settings);
    Expect(refusal.empty() || refusal.find("Set it again in Tool > Options.") != std::string::npos,
           "an out-of-range count is named");
    fs::remove_all(Folder() / "config");
    return 0;
}
