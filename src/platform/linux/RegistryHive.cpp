/*
 * Maps a backslash-separated registry name to a path below the root, and tests, reads or replaces
 * the file there. Has, Read and Write all go through ValueFile first, so a malformed name throws
 * before the disk is touched, even from Has. Write fills a temporary sibling, syncs it, renames it
 * over the value and then syncs the folder.
 */
#include "platform/linux/RegistryHive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/PathText.h"
#include "platform/linux/UniqueFd.h"
#include "scripting/ScriptingError.h"

namespace velbrook {

namespace fs = std::filesystem;

namespace {

// Empty parts are kept: "HKCU\Software\" gives "HKCU", "Software" and "", and ValueFile then
// refuses the last one.
std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = name.find('\\', start);
        parts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// A slash would add path levels or, at the front, replace the path built so far; ".." would climb,
// and a NUL would cut the name short at the system call.
bool IsSafePart(const std::string& part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\0') == std::string::npos;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto put = ::write(fd, text.data() + done, text.size() - done);
        // A signal may interrupt the write before any byte is taken; the same range is tried
        // again. A short write continues from `done`.
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw ScriptingError(std::string("Cannot write the registry value: ") + std::strerror(errno));
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

RegistryHive::RegistryHive(fs::path root) : root_(std::move(root)) {}

fs::path RegistryHive::ValueFile(const std::string& name) const {
    auto parts = SplitName(name);
    if (parts.size() < 2) throw ScriptingError("Invalid root in registry key \"" + name + "\".");
    // Both spellings of the root, in any case, lead to the one folder "HKCU"; the parts below keep
    // the case they were given.
    if (!EqualsIgnoringCase(parts[0], "HKCU") && !EqualsIgnoringCase(parts[0], "HKEY_CURRENT_USER")) {
        throw ScriptingError("Invalid root in registry key \"" + name + "\".");
    }
    fs::path file = root_ / "HKCU";
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!IsSafePart(parts[i])) throw ScriptingError("Invalid registry name \"" + name + "\".");
        file /= parts[i];
    }
    return file;
}

bool RegistryHive::Has(const std::string& name) const {
    std::error_code error;
    return fs::is_regular_file(ValueFile(name), error);
}

std::string RegistryHive::Read(const std::string& name) const {
    const fs::path file = ValueFile(name);
    std::error_code error;
    std::ifstream in(file, std::ios::binary);
    // Opening a folder as a stream can succeed on Linux, so the file type is checked as well.
    if (!fs::is_regular_file(file, error) || !in) {
        throw ScriptingError("Unable to open registry key \"" + name + "\" for reading.");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ScriptingError("Unable to read registry key \"" + name + "\".");
    return text.str();
}

void RegistryHive::Write(const std::string& name, const std::string& text) const {
    const fs::path file = ValueFile(name);
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) throw ScriptingError("Cannot create the registry key for \"" + name + "\": " + error.message());
    std::string temporary = file.parent_path() / ".";
    // Value "3" gets the template ".3.XXXXXX", which mkostemp fills in place. Staying in the same
    // folder keeps the rename within one file system.
    temporary.append(file.filename().string()).append(".XXXXXX");
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) throw ScriptingError("Cannot write the registry value \"" + name + "\": " + std::strerror(errno));
    try {
        WriteAll(fd.Get(), text);
        // The data must be on disk before the rename gives it the value's name. Close is checked
        // because it can report a late write error.
        if (::fsync(fd.Get()) != 0 || fd.Close() != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
            throw ScriptingError("Cannot store the registry value \"" + name + "\": " + std::strerror(errno));
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Makes the rename itself durable. A failure here is not reported, as the new value is already
    // in place.
    UniqueFd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.Get());
}

}  // namespace velbrook
