#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velbrook::test {

struct ProgramRun {
    int exit = -1;                   // 128 + the signal for a process a signal ended
    std::vector<std::string> lines;  // standard output
};

// Runs `command` (a shell command line, its own redirections included) in a
// home of its own, without a display: HOME and the XDG folders below `home`.
// `started` is told the process first; `onLine` sees each line of standard
// output as it comes, with the process.
ProgramRun RunInHome(const std::string& command, const std::filesystem::path& home,
                     const std::function<void(const std::string&, pid_t)>& onLine = {},
                     const std::function<void(pid_t)>& started = {});

}  // namespace velbrook::test
