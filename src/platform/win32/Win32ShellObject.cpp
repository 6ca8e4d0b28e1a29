/*
 * Drives the shell's automation object by member name through a Dispatch, and asks Windows
 * directly for special folders. Texts arrive as UTF-8, pass through WideArgument on the way in and
 * NarrowResult on the way out, and a text that cannot be converted throws ScriptingError instead
 * of being altered. Create() must run first, since it enters the COM apartment the shell object
 * lives in. CreateShortcut then hands out a link object whose properties are set before save() is
 * called.
 */
#include "platform/win32/Win32ShellObject.h"

#include <memory>

#include "platform/win32/WideText.h"

namespace velbrook {

namespace {

std::wstring WideArgument(const std::string& text) {
    auto wide = ToWide(text);
    if (!wide) throw ScriptingError("The text is not valid UTF-8: " + text);
    return *wide;
}

std::string NarrowResult(const std::wstring& text) {
    auto narrow = FromWide(text);
    if (!narrow) throw ScriptingError("The shell object gave a text that is not valid UTF-16");
    return *narrow;
}

std::vector<Variant> Arguments(std::initializer_list<std::wstring> texts) {
    std::vector<Variant> arguments;
    for (const auto& text : texts) arguments.emplace_back(text);
    return arguments;
}

class Win32Shortcut : public Shortcut {
public:
    explicit Win32Shortcut(Dispatch link) : link_(std::move(link)) {}

    void targetpath(const std::string& path) override { link_.Put(L"TargetPath", Variant(WideArgument(path))); }
    // The first icon of the file when no index is given, written out as
    // ",0": not every shell takes a location without one.
    void iconlocation(const std::string& path) override {
        std::wstring location = WideArgument(path);
        const auto comma = location.find_last_of(L',');
        // The text after the last comma counts as an index only if it is not empty and holds just
        // digits and minus signs. "C:\a.dll,-3" stays as it is, "C:\a.exe" becomes "C:\a.exe,0",
        // and "C:\x, y.ico" also gains ",0" because " y.ico" is no number.
        const bool hasIndex = comma != std::wstring::npos && comma + 1 < location.size() &&
                              location.find_first_not_of(L"-0123456789", comma + 1) == std::wstring::npos;
        if (!hasIndex) location += L",0";
        link_.Put(L"IconLocation", Variant(location));
    }
    void save() override { link_.Call(L"Save"); }

private:
    Dispatch link_;
};

}  // namespace

std::unique_ptr<Win32ShellObject> Win32ShellObject::Create() {
    // COM has to be entered before the object is created. When creation fails, the locals go in
    // reverse order, so the apartment is left last here too.
    auto apartment = std::make_unique<ComApartment>();
    Dispatch shell = Dispatch::Create(L"WScript.Shell");
    if (!shell) return nullptr;
    return std::make_unique<Win32ShellObject>(std::move(apartment), std::move(shell));
}

std::string Win32ShellObject::regread(const std::string& name) {
    return NarrowResult(shell_.Call(L"RegRead", Arguments({WideArgument(name)})).Text());
}

void Win32ShellObject::regwrite(const std::string& name, const std::string& text) {
    // The third argument names the registry type, so a text made of digits is still stored as a
    // string.
    shell_.Call(L"RegWrite", Arguments({WideArgument(name), WideArgument(text), L"REG_SZ"}));
}

std::string Win32ShellObject::specialfolders(std::int16_t folder) {
    // 0 and 2 are the user's own desktop and Programs menu, which a user without
    // administrator rights may write, unlike the shared ones. Asked of the shell
    // itself: its scripting object does not know every folder everywhere.
    const KNOWNFOLDERID* id = folder == 0                       ? &FOLDERID_Desktop
                              : folder == 2                     ? &FOLDERID_Programs
                              : folder == kCommonProgramsFolder ? &FOLDERID_CommonPrograms
                              : folder == kProfileFolder        ? &FOLDERID_Profile
                                                                : nullptr;
    // A number outside the four above is refused here, before Windows is asked.
    if (!id) throw ScriptingError("No special folder " + std::to_string(folder));
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path);
    // Takes ownership before the result is checked, so the buffer is freed on the throwing path as
    // well; Windows asks for it to be freed even when the call fails.
    const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(path, &::CoTaskMemFree);
    if (FAILED(result) || !path) throw ScriptingError("No special folder " + std::to_string(folder));
    return NarrowResult(path);
}

std::unique_ptr<Shortcut> Win32ShellObject::CreateShortcut(const std::string& path) {
    const Variant link = shell_.Call(L"CreateShortcut", Arguments({WideArgument(path)}));
    return std::make_unique<Win32Shortcut>(Dispatch::Share(link.Object()));
}

}  // namespace velbrook
