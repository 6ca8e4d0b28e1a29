/*
 * Lists a folder through its open descriptor with getdents64, fetching packed entry records into
 * one buffer until the kernel has no more. Each record is classified by the type it carries, or by
 * a stat call where that is not enough, and appended to the matching list. The folder and file
 * lists are sorted at the end, so after a failure the listing may hold a partial, unsorted result.
 */
#include "platform/linux/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace velbrook {

namespace {

constexpr std::size_t kListingBuffer = 32 * 1024;

enum class EntryKind { Folder, File, Other };

// Most kinds are settled by the type alone. A link, or a file system that gives no type, needs
// fstatat, whose flags of 0 follow links; a dangling link therefore becomes Other.
EntryKind KindOf(int folderFd, const char* name, unsigned char type) {
    if (type == DT_DIR) return EntryKind::Folder;
    if (type == DT_REG) return EntryKind::File;
    if (type != DT_LNK && type != DT_UNKNOWN) return EntryKind::Other;
    struct stat info {};
    if (::fstatat(folderFd, name, &info, 0) != 0) return EntryKind::Other;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

}  // namespace

bool ReadFolderEntries(int folderFd, FolderListing& listing) {
    // The descriptor keeps its read position, so a second listing would otherwise start where the
    // last one ended.
    if (::lseek(folderFd, 0, SEEK_SET) < 0) return false;
    // Filled by the kernel before it is read, so it is never cleared.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kListingBuffer);
    while (true) {
        const auto got = ::getdents64(folderFd, buffer.get(), kListingBuffer);
        if (got < 0) return false;
        if (got == 0) break;
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + offset);
            // Records vary in length. Stepping on before the checks below lets each continue move
            // to the next record.
            offset += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            const EntryKind kind = KindOf(folderFd, entry->d_name, entry->d_type);
            if (name.find('\\') != std::string_view::npos) {
                if (kind == EntryKind::File) listing.unnamable.emplace_back(name);
                continue;
            }
            switch (kind) {
                case EntryKind::Folder: listing.folders.emplace_back(name); break;
                case EntryKind::File: listing.files.emplace_back(name); break;
                case EntryKind::Other: break;
            }
        }
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return true;
}

}  // namespace velbrook
