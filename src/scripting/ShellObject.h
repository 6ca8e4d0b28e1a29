#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scripting/ScriptingError.h"

namespace velbrook {

// The media player's folder for recorded CDs: the default source folder.
constexpr const char* kRecordedCdValue = "HKCU\\Software\\Microsoft\\MediaPlayer\\Preferences\\CDRecordPath";

// A shortcut being made; nothing is written until save().
class Shortcut {
public:
    virtual ~Shortcut() = default;
    virtual void targetpath(const std::string& path) = 0;
    virtual void iconlocation(const std::string& path) = 0;
    virtual void save() = 0;
};

// The shell automation object: registry values, special folders and shortcuts.
class ShellObject {
public:
    // The user's home folder, and the Programs menu shared by all users (on
    // Windows only), by their numbers among Windows's special folders.
    static constexpr std::int16_t kProfileFolder = 40;
    static constexpr std::int16_t kCommonProgramsFolder = 23;

    virtual ~ShellObject() = default;
    // Throws ScriptingError when the value cannot be read.
    virtual std::string regread(const std::string& name) = 0;
    // Stores the text as a string value, creating the key; throws on failure.
    virtual void regwrite(const std::string& name, const std::string& text) = 0;
    // 0: the desktop folder, 2: the Programs folder of the menu, kProfileFolder: the user's home.
    virtual std::string specialfolders(std::int16_t folder) = 0;
    virtual std::unique_ptr<Shortcut> CreateShortcut(const std::string& path) = 0;
};

}  // namespace velbrook
