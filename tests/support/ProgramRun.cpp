#include "support/ProgramRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velbrook::test {

ProgramRun RunInHome(const std::string& command, const std::filesystem::path& home,
                     const std::function<void(const std::string&, pid_t)>& onLine,
                     const std::function<void(pid_t)>& started) {
    ProgramRun result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        const std::string folder = home.string();
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder + "/.local/state").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (started) started(child);
    std::unique_ptr<FILE, int (*)(FILE*)> out(::fdopen(pipeEnds[0], "r"), &std::fclose);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out.get())) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        result.lines.push_back(line);
        if (onLine) onLine(line, child);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace velbrook::test
