/*
 * Builds a Linux host stack inside a temporary home, from the files up: first the mount table and
 * drive file, then the drive table given their paths, then the API and factory that use that
 * table.
 */
#include "support/TestHost.h"

#include <algorithm>

namespace velbrook::test {

TestHost::TestHost(const std::string& driveLines, std::set<std::string> refusedProgIds) {
    WriteText(home / "mountinfo", "");
    WriteText(ConfigHome() + "/velbrook/drives", driveLines);
    drives = std::make_unique<LiveDriveTable>(
        DriveSources{home / "mountinfo", home / "sys", ConfigHome() + "/velbrook/drives"});
    api = std::make_unique<LinuxWindowsApi>(*drives);
    // Built last because it is handed both objects above; members are destroyed in reverse order,
    // so it also goes first.
    factory = std::make_unique<LinuxObjectFactory>(*drives, *api, Dirs(), std::move(refusedProgIds));
}

XdgDirs TestHost::Dirs() const {
    return XdgDirs{
        home / "user", ConfigHome(), home / "user/.local/share", home / "user/.local/state", {home / "share"}};
}

std::string TextOf(const std::string& hostPath) {
    std::string text = "C:" + hostPath;
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

}  // namespace velbrook::test
