#pragma once

#include <memory>

#include "platform/CopyHistory.h"
#include "platform/DesktopServices.h"
#include "platform/PathMap.h"
#include "platform/PowerActions.h"
#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// Lets a command's output reach the terminal it was started from: a Windows
// program with a window has no console of its own.
void UseStartingTerminal();

// The host layer of the system the program was built for, made once at
// start after the application object. One implementation per host.
class NativeHost {
public:
    NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;
    ~NativeHost();

    WindowsApi& Api();
    PowerActions& Power();
    ObjectFactory& Factory();
    DesktopServices& Desktop();
    CopyHistory& History();
    const PathMap& Paths();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace velbrook
