#pragma once

#include <stdexcept>
#include <string>

namespace velbrook {

// What a failed file access leaves broken, as the backend that met it tells.
enum class FailureScope {
    SourceFile,  // one song on the source: vanished, unreadable, cut short
    CardFile,    // one file on the card: its name or size refused, or its name taken
    SourceDisk,  // the source's disk: gone from the computer
    Card,        // the card or its folder: gone, failing, or full although the room check found room
};

// What the system said, where the run weighs it apart from other failures of its scope.
enum class FailureCause {
    Other,
    ReadError,   // the disk could not read its own bytes: several songs in a row mean a failing disk
    NameTaken,   // another file took the copy's name on the card meanwhile
    FolderFull,  // a folder that takes no more entries although its disk has room (the fixed root of FAT12/16)
};

// A failure of file access: its scope and cause, and the system's own message.
struct FileError : std::runtime_error {
    FileError(const std::string& message, FailureScope where, FailureCause why = FailureCause::Other)
        : std::runtime_error(message), scope(where), cause(why) {}
    // The failure costs one file only; the run goes on without it.
    bool OnlyThisFile() const { return scope == FailureScope::SourceFile || scope == FailureScope::CardFile; }
    bool OnSource() const { return scope == FailureScope::SourceFile || scope == FailureScope::SourceDisk; }

    FailureScope scope;
    FailureCause cause;
};

}  // namespace velbrook
