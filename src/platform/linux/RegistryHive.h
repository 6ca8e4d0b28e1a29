#pragma once

#include <filesystem>
#include <string>

namespace velbrook {

// Registry values kept as files: the value "3" of HKCU\Software\Velbrook\ is
// the file <root>/HKCU/Software/Velbrook/3 and holds the text's bytes, nothing added.
class RegistryHive {
public:
    explicit RegistryHive(std::filesystem::path root);

    // Throws ScriptingError when the value is missing or unreadable.
    std::string Read(const std::string& name) const;
    // Creates the key as needed and replaces the value in one step, so a crash
    // leaves either the old or the new text. Throws ScriptingError on failure.
    void Write(const std::string& name, const std::string& text) const;
    bool Has(const std::string& name) const;

private:
    // The value's file; throws ScriptingError for a name that would leave the hive.
    std::filesystem::path ValueFile(const std::string& name) const;

    std::filesystem::path root_;
};

}  // namespace velbrook
