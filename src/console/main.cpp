// velbrook-cli.exe: the command line as a console program, which cmd and
// PowerShell wait for and whose exit code they keep in %errorlevel%.
#include <cstdio>

#include "command_line/CheckCommand.h"
#include "command_line/CommandLine.h"
#include "command_line/FillCommand.h"
#include "command_line/ShuffleCommand.h"
#include "platform/win32/WideArguments.h"
#include "platform/win32/Win32ConsoleHost.h"
#include "platform/win32/Win32Headers.h"

// Parsing errors, commands answered with a text and the window command all return before any work
// begins. The other commands pass on the exit code of the function that runs them.
int main(int argc, char* argv[]) {
    using namespace velbrook;
    // Names are written as they are, in any script.
    ::SetConsoleOutputCP(CP_UTF8);
    const auto wide = ArgumentsOf(::GetCommandLineW());
    // The wide command line is preferred because argv has been through the process's code page,
    // which may lack characters of a name. The fallback skips the first element, the program
    // itself.
    const std::vector<std::string> arguments = wide ? *wide : std::vector<std::string>(argv + 1, argv + argc);
    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "velbrook: %s\nTry 'velbrook-cli --help'.\n", error.what());
        return kExitRefused;
    }
    if (const std::string text = TextFor(line.command, "velbrook-cli"); !text.empty()) {
        std::fputs(text.c_str(), stdout);
        return kExitCompleted;
    }
    if (line.command == CommandLine::Command::Window) {
        std::fputs(
            "velbrook-cli runs fill, shuffle and drives; velbrook.exe opens the window. See velbrook-cli --help.\n",
            stderr);
        return kExitRefused;
    }
    // Created only now, so a help text or a refused command line never needs the host.
    Win32ConsoleHost host;
    if (line.command == CommandLine::Command::Drives) return ListDrives(host.Services(), line.json);
    if (line.command == CommandLine::Command::Shuffle) return RunShuffle(line.shuffle, host.Services(), stdout, stderr);
    if (line.command == CommandLine::Command::Check) return RunCheck(line.check, host.Services(), stdout, stderr);
    // Whatever command is left runs as a fill, so a new command needs its own test above this
    // line.
    return RunFill(line.fill, host.Services(), stdout, stderr);
}
