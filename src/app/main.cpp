/*
 * Starts the program either as a window or as a console command. The arguments are parsed before
 * any Qt object exists, so bad usage ends with a message and an exit code without starting either.
 * The window and the commands each build their own application object and host, and the commands
 * return the process's exit code.
 */
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "command_line/CheckCommand.h"
#include "command_line/CommandLine.h"
#include "command_line/FillCommand.h"
#include "command_line/ShuffleCommand.h"
#include "copy_engine/RandomDraw.h"
#include "main_window/MainWindow.h"
#include "platform/NativeHost.h"

namespace {

using namespace velbrook;

// The application object must exist before any widget is made. The host and the draw are declared
// before the window, so they outlive it.
int RunWindow(int argc, char* argv[]) {
    QApplication application(argc, argv);
    NativeHost host;
    RandomDraw random = RandomDraw::FromSystem();
    MainWindow window(MainWindowServices{host.Services(), random});
    // When loading fails, the window is never shown and the process still exits with 0.
    if (!window.Load()) return 0;
    window.show();
    return QApplication::exec();
}

// No display is needed: the application object is Qt's core one (for D-Bus).
int RunCommand(const CommandLine& line, int argc, char* argv[]) {
    // Comes before the first output; main makes the same call on its own error path, which never
    // gets here.
    UseStartingTerminal();
    // Help and version texts are answered here, before an application object or host is made. An
    // empty text means the command has to run.
    if (const std::string text = TextFor(line.command, "velbrook"); !text.empty()) {
        std::fputs(text.c_str(), stdout);
        return kExitCompleted;
    }
    QCoreApplication application(argc, argv);
    NativeHost host;
    if (line.command == CommandLine::Command::Drives) return ListDrives(host.Services(), line.json);
    if (line.command == CommandLine::Command::Shuffle) return RunShuffle(line.shuffle, host.Services(), stdout, stderr);
    if (line.command == CommandLine::Command::Check) return RunCheck(line.check, host.Services(), stdout, stderr);
    // Fill is what remains: the window was taken in main and the help and version commands
    // returned above.
    return RunFill(line.fill, host.Services(), stdout, stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
    CommandLine line;
    try {
        line = ParseCommandLine(CommandArguments(argc, argv));
    } catch (const UsageError& error) {
        UseStartingTerminal();
        std::fprintf(stderr, "velbrook: %s\nTry 'velbrook --help'.\n", error.what());
        return kExitRefused;
    }
    if (line.command == CommandLine::Command::Window) return RunWindow(argc, argv);
    return RunCommand(line, argc, argv);
}
