/*
 * Keeps one text file per phone serial, with a line for each send: the storage number, a tab and
 * the path. The constructor opens the file, locks it and loads the lines already there; Began and
 * Ended then change the list in memory and have Write replace the whole file. The descriptor stays
 * open in fd_ because the lock lasts only as long as the open file does.
 */
#include "platform/linux/mtp/PhoneSendRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/DestinationTexts.h"
#include "platform/FileError.h"
#include "platform/WindowsApi.h"

namespace velbrook {

namespace {

// A serial as a file name: letters and digits as they are, every other byte as %XX.
std::string FileNameOf(const std::string& serial) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const unsigned char c : serial) {
        if (std::isalnum(c)) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            // High half first: ':' (0x3A) becomes %3A. As '%' is escaped too, two different
            // serials cannot share a file name.
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    return name + ".txt";
}

[[noreturn]] void CannotKeep(const std::string& path) {
    throw FileError("The record of sends to the phone cannot be kept in " + path + ": " + std::strerror(errno),
                    FailureScope::Card);
}

}  // namespace

PhoneSendRecord::PhoneSendRecord(const std::string& folder, const std::string& serial)
    : path_(folder + "/" + FileNameOf(serial)) {
    std::error_code error;
    // An error is not looked at here: without the folder the open below fails and reports it.
    std::filesystem::create_directories(folder, error);
    fd_ = UniqueFd(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd_) CannotKeep(path_);
    // LOCK_NB refuses at once instead of waiting for the other run. The lock comes before the
    // read, so the lines are not loaded while another holder is rewriting them.
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
        throw DestinationRefused(kDestinationBusy);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd_.Get(), buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    // Only whole lines count: one cut short by a crash of the computer may name another file.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        char* after = nullptr;
        const unsigned long storage = std::strtoul(line.c_str(), &after, 10);
        // "65537", a tab and "Music\a.mp3" give storage 65537 and that path. A line with no
        // number, no tab after it or no path is skipped.
        if (after == line.c_str() || *after != '\t' || after[1] == '\0') continue;
        sends_.push_back({static_cast<std::uint32_t>(storage), std::string(after + 1)});
    }
}

void PhoneSendRecord::Began(const Send& send) {
    sends_.push_back(send);
    Write();
}

void PhoneSendRecord::Ended(const Send& send) {
    // Every equal entry goes, so a send recorded twice is cleared by one call.
    std::erase_if(sends_, [&](const Send& kept) { return kept.storage == send.storage && kept.path == send.path; });
    Write();
}

void PhoneSendRecord::Write() {
    std::string text;
    for (const auto& send : sends_) text += std::to_string(send.storage) + "\t" + send.path + "\n";
    // The constructor's read left the file position at the end, so the new text is placed by
    // explicit offsets from 0. A short write goes on from where it stopped.
    if (::ftruncate(fd_.Get(), 0) != 0) CannotKeep(path_);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::pwrite(fd_.Get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (wrote <= 0) CannotKeep(path_);
        done += static_cast<std::size_t>(wrote);
    }
    // Began must not return before the line is on the disk, or a power cut could leave a partial
    // song with no record.
    if (::fdatasync(fd_.Get()) != 0) CannotKeep(path_);
}

}  // namespace velbrook
