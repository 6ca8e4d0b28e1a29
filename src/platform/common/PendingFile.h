#pragma once

#include <memory>
#include <string>

#include "platform/WindowsApi.h"

namespace velbrook {

// A copy being written under a temporary name, beside its destination or in
// a folder of the run's own on the same disk (`temporaryBeside` names a file
// there). Only
// Commit() gives it its real name, after its data is on the disk; a pending
// file that is dropped without Commit() removes itself, so no half-written
// file ever carries a music name.
class PendingFile {
public:
    PendingFile(FilePlacement& placement, const std::string& destination, const std::string& temporaryBeside = {});
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    ByteFile& File() { return *file_; }
    const std::string& TemporaryPath() const { return temporaryPath_; }
    const std::string& Destination() const { return destination_; }
    // Flushes, closes and renames the file to its destination.
    void Commit();
    // Closes and renames the file, once a flush of its whole disk has put its data there.
    void CommitFlushed();
    // Closes and removes the temporary file now.
    void Discard();

private:
    FilePlacement& placement_;
    std::string destination_;
    std::unique_ptr<ByteFile> file_;
    std::string temporaryPath_;
    bool done_ = false;
};

}  // namespace velbrook
