/*
 * Reads and writes numbered registry values through a shell object that must first be created.
 * Without it, reading gives the caller's default while writing throws.
 */
#include "settings/Settings.h"

namespace velbrook {

namespace {

constexpr const char* kKey = "HKCU\\Software\\Velbrook\\";

}  // namespace

Settings::Settings(ObjectFactory& factory) : factory_(factory) {}

std::string Settings::ValueName(std::int32_t number) { return kKey + std::to_string(number); }

bool Settings::CreateShellObject() {
    shell_ = factory_.CreateShellObject(kShellProgId);
    return shell_ != nullptr;
}

void Settings::ReleaseShellObject() { shell_.reset(); }

std::string Settings::ReadSetting(std::int32_t number, const std::string& defaultText) {
    if (!shell_) return defaultText;
    try {
        return shell_->regread(ValueName(number));
    } catch (const std::exception&) {
        // A missing value and any other standard exception look the same to the caller, who gets
        // the default.
        return defaultText;
    }
}

void Settings::WriteSetting(std::int32_t number, const std::string& text) {
    if (!shell_) throw ScriptingError("The shell object is not available");
    shell_->regwrite(ValueName(number), text);
}

}  // namespace velbrook
