#pragma once

#include <memory>
#include <string>

#include "platform/linux/LinuxObjectFactory.h"
#include "platform/linux/LinuxWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "support/TempDir.h"

namespace velbrook::test {

// The real host stack over a temporary home: its own config folder (so the
// registry hive and drive file are the test's), an empty mount table, and
// drive letters pinned by the test.
class TestHost {
public:
    // `driveLines` is the drive file's text, e.g. "E: /tmp/x removable\n".
    explicit TestHost(const std::string& driveLines = "", std::set<std::string> refusedProgIds = {});

    TempDir home;
    std::string ConfigHome() const { return home / "config"; }
    XdgDirs Dirs() const;

    std::unique_ptr<LiveDriveTable> drives;
    std::unique_ptr<LinuxWindowsApi> api;
    std::unique_ptr<LinuxObjectFactory> factory;
};

// A host path as the program writes it: "/tmp/x" is "C:\tmp\x".
std::string TextOf(const std::string& hostPath);

}  // namespace velbrook::test
