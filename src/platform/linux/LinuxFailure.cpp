/*
 * Builds the errors the Linux file code throws: errno becomes readable text through strerror, and
 * a scope and cause that separate trouble with one file from trouble with a disk.
 */
#include "platform/linux/LinuxFailure.h"

#include <cerrno>
#include <cstring>

namespace velbrook {

namespace {

std::string Message(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

bool MeansDiskGone(int error) { return error == ENOTCONN || error == ENODEV || error == ENXIO || error == ESTALE; }

}  // namespace

FileError SourceError(const std::string& what, const std::string& path, int error) {
    // Tested first, so a vanished disk is not put down to the song being read.
    if (MeansDiskGone(error)) return FileError(Message(what, path, error), FailureScope::SourceDisk);
    return FileError(Message(what, path, error), FailureScope::SourceFile,
                     error == EIO ? FailureCause::ReadError : FailureCause::Other);
}

FileError CardError(const std::string& what, const std::string& path, int error, FailureScope scope) {
    return FileError(Message(what, path, error), scope,
                     error == EEXIST ? FailureCause::NameTaken : FailureCause::Other);
}

FailureScope CardScopeOf(int error) {
    // EFBIG, as for a file of 4 GiB on FAT32, gives CardFile; an error missing from this list,
    // such as EIO, gives Card.
    const bool onlyThisFile =
        error == EFBIG || error == EINVAL || error == ENAMETOOLONG || error == EILSEQ || error == EEXIST;
    return onlyThisFile ? FailureScope::CardFile : FailureScope::Card;
}

}  // namespace velbrook
