#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velbrook {

// The user's base folders, from the environment by default.
struct XdgDirs {
    std::string home;
    std::string configHome;  // $XDG_CONFIG_HOME or ~/.config
    std::string dataHome;    // $XDG_DATA_HOME or ~/.local/share
    std::string stateHome;   // $XDG_STATE_HOME or ~/.local/state
    std::string cacheHome;   // $XDG_CACHE_HOME or ~/.cache
    // $XDG_DATA_DIRS: where installed programs keep their shared files.
    std::vector<std::string> dataDirs = {"/usr/local/share", "/usr/share"};

    static XdgDirs FromEnvironment();

    // A folder of user-dirs.dirs (e.g. "XDG_MUSIC_DIR"), else `fallback` under
    // home when it exists; empty when neither is there.
    std::optional<std::string> UserDir(const std::string& key, const std::string& fallback) const;
};

}  // namespace velbrook
