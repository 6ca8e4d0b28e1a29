#pragma once

#include <memory>

#include "platform/HostServices.h"

namespace velbrook {

// The host of the console program: the Win32 backend without Qt, with a
// desktop that only keeps the run report. Made once at start.
class Win32ConsoleHost {
public:
    Win32ConsoleHost();
    Win32ConsoleHost(const Win32ConsoleHost&) = delete;
    Win32ConsoleHost& operator=(const Win32ConsoleHost&) = delete;
    ~Win32ConsoleHost();

    HostServices Services();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace velbrook
