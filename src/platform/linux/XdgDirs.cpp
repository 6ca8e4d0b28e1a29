/*
 * Works out the user's base folders from environment variables and looks up named folders in
 * user-dirs.dirs. FromEnvironment reads HOME first because the defaults are built from it. UserDir
 * relies on the resulting configHome and home.
 */
#include "platform/linux/XdgDirs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velbrook {

namespace {

std::string Env(const char* name) {
    // An unset variable reads as empty, so callers need one test for both.
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

XdgDirs XdgDirs::FromEnvironment() {
    XdgDirs dirs;
    dirs.home = Env("HOME");
    dirs.configHome = Env("XDG_CONFIG_HOME");
    if (dirs.configHome.empty()) dirs.configHome = dirs.home + "/.config";
    dirs.dataHome = Env("XDG_DATA_HOME");
    if (dirs.dataHome.empty()) dirs.dataHome = dirs.home + "/.local/share";
    if (const std::string dataDirs = Env("XDG_DATA_DIRS"); !dataDirs.empty()) {
        dirs.dataDirs.clear();
        std::size_t start = 0;
        while (start <= dataDirs.size()) {
            // min turns npos into the length, so the last entry needs no colon. "/a::/b" gives
            // "/a" and "/b": the empty entry is skipped.
            const auto end = std::min(dataDirs.find(':', start), dataDirs.size());
            if (end > start) dirs.dataDirs.push_back(dataDirs.substr(start, end - start));
            start = end + 1;
        }
    }
    dirs.stateHome = Env("XDG_STATE_HOME");
    if (dirs.stateHome.empty()) dirs.stateHome = dirs.home + "/.local/state";
    dirs.cacheHome = Env("XDG_CACHE_HOME");
    if (dirs.cacheHome.empty()) dirs.cacheHome = dirs.home + "/.cache";
    return dirs;
}

std::optional<std::string> XdgDirs::UserDir(const std::string& key, const std::string& fallback) const {
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // Comparing the "=" too keeps a key from matching a longer one that begins with it.
        if (!line.starts_with(key + "=")) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        // A relative or empty value is passed over and the search goes on.
        if (!value.empty() && value[0] == '/') return value;
    }
    const std::string folder = home + "/" + fallback;
    std::error_code error;
    // Without the home check, an empty home would turn "Music" into "/Music".
    if (!home.empty() && std::filesystem::is_directory(folder, error)) return folder;
    return std::nullopt;
}

}  // namespace velbrook
