/*
 * Keeps numbered settings in the registry through a shell object: CreateShellObject has to succeed
 * before anything is stored, and after ReleaseShellObject reads fall back to the caller's default.
 */
#include "settings/modSettings.h"

namespace velbrook {

namespace {

constexpr const char* kKey = "HKCU\\Software\\Velbrook\\";

}  // namespace

modSettings::modSettings(ObjectFactory& factory) : factory_(factory) {}

std::string modSettings::ValueName(std::int32_t number) { return kKey + std::to_string(number); }

bool modSettings::CreateShellObject() {
    oShell = factory_.CreateShellObject(kShellProgId);
    return oShell != nullptr;
}

void modSettings::ReleaseShellObject() { oShell.reset(); }

std::string modSettings::ReadSetting(std::int32_t number, const std::string& defaultText) {
    if (!oShell) return defaultText;
    try {
        return oShell->regread(ValueName(number));
    } catch (const std::exception&) {
        return defaultText;
    }
}

void modSettings::WriteSetting(std::int32_t number, const std::string& text) {
    // Throws instead of returning quietly, so a caller cannot take a lost setting for a saved one.
    if (!oShell) throw ScriptingError("The shell object is not available");
    oShell->regwrite(ValueName(number), text);
}

}  // namespace velbrook
