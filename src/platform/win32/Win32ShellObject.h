#pragma once

#include "platform/win32/ComDispatch.h"
#include "scripting/ShellObject.h"

namespace velbrook {

// The shell automation object of Windows itself (WScript.Shell), reached
// through IDispatch: the real registry, special folders and .lnk shortcuts.
class Win32ShellObject : public ShellObject {
public:
    // Empty when Windows has no such object.
    static std::unique_ptr<Win32ShellObject> Create();

    std::string regread(const std::string& name) override;
    void regwrite(const std::string& name, const std::string& text) override;
    std::string specialfolders(std::int16_t folder) override;
    std::unique_ptr<Shortcut> CreateShortcut(const std::string& path) override;

    Win32ShellObject(std::unique_ptr<ComApartment> apartment, Dispatch shell)
        : apartment_(std::move(apartment)), shell_(std::move(shell)) {}

private:
    // Declared first so that COM is left only after the object is released.
    std::unique_ptr<ComApartment> apartment_;
    Dispatch shell_;
};

}  // namespace velbrook
