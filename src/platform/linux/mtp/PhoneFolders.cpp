/*
 * Turns path texts into MTP object ids, since MTP addresses objects by id and not by path. NamesOf
 * splits the path, Walk goes down from the storage's top with one folder listing per name, and the
 * public methods act on the entry it finds. No listing is kept between calls, so each call asks
 * the phone again.
 */
#include "platform/linux/mtp/PhoneFolders.h"

#include "common/PathText.h"

namespace velbrook {

// Empty names are dropped: "Z:\Music\\Live\" gives Music and Live, and "Z:" gives an empty list,
// which Walk takes as the storage's top. Dot names are refused, as Walk only goes down.
std::optional<std::vector<std::string>> PhoneFolders::NamesOf(const std::string& path) const {
    std::vector<std::string> names;
    if (path.size() < 2 || path[1] != ':') return std::nullopt;
    for (std::size_t start = 2; start <= path.size();) {
        auto end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        if (name == "." || name == "..") return std::nullopt;
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

std::optional<MtpEntry> PhoneFolders::Walk(const std::vector<std::string>& names) {
    MtpEntry at{kMtpStorageTop, {}, 0, true};
    for (const auto& name : names) {
        // A file in the middle of a path ends the walk; one at its end is returned, so callers
        // check `folder`.
        if (!at.folder) return std::nullopt;
        std::optional<MtpEntry> next;
        for (auto& entry : phone_.device->List(phone_.storage.id, at.id)) {
            // The loop runs on after a match: where names differ only in case, the last one listed
            // is taken.
            if (EqualsIgnoringCase(entry.name, name)) next = std::move(entry);
        }
        if (!next) return std::nullopt;
        at = std::move(*next);
    }
    return at;
}

std::optional<MtpEntry> PhoneFolders::Find(const std::string& path) {
    const auto names = NamesOf(path);
    if (!names) return std::nullopt;
    try {
        return Walk(*names);
    } catch (const MtpFailure&) {
        return std::nullopt;
    }
}

std::vector<MtpEntry> PhoneFolders::List(const std::string& path) {
    const auto names = NamesOf(path);
    const auto folder = names ? Walk(*names) : std::nullopt;
    if (!folder || !folder->folder) throw MtpFailure("There is no folder " + path + " on the phone", false);
    return phone_.device->List(phone_.storage.id, folder->id);
}

void PhoneFolders::MakeFolder(const std::string& path) {
    auto names = NamesOf(path);
    // An empty list is the storage's top, which has no name to make and no parent to make it in.
    if (!names || names->empty()) throw MtpFailure("A folder cannot be made as " + path, false);
    const std::string name = names->back();
    names->pop_back();
    const auto parent = Walk(*names);
    if (!parent || !parent->folder) throw MtpFailure("There is no folder for " + path + " on the phone", false);
    phone_.device->MakeFolder(name, parent->id, phone_.storage.id);
}

bool PhoneFolders::Remove(const std::string& path, bool folder) {
    const auto names = NamesOf(path);
    if (!names || names->empty()) return false;
    try {
        const auto entry = Walk(*names);
        if (!entry || entry->folder != folder) return false;
        // Deleting a folder over MTP can take its contents with it, so it must be found empty
        // first.
        if (folder && !phone_.device->List(phone_.storage.id, entry->id).empty()) return false;
        phone_.device->Delete(entry->id);
        return true;
    } catch (const MtpFailure&) {
        return false;
    }
}

}  // namespace velbrook
