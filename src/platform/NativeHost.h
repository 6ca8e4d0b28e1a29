#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/HostServices.h"

namespace velbrook {

// Lets a command's output reach the terminal it was started from: a Windows
// program with a window has no console of its own.
void UseStartingTerminal();

// The arguments after the program's name, as UTF-8 texts the way the user
// typed them: on Windows read from the wide command line, not the code page.
std::vector<std::string> CommandArguments(int argc, char* argv[]);

// The host layer of the system the program was built for, made once at
// start after the application object. One implementation per host.
class NativeHost {
public:
    NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;
    ~NativeHost();

    // Every service of the host, valid while the host lives.
    HostServices Services();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace velbrook
