/*
 * Writes under a temporary name beside the destination and puts the file in place only on commit.
 * A file neither committed nor discarded is deleted on destruction.
 */
#include "platform/PendingFile.h"

namespace velbrook {

PendingFile::PendingFile(WindowsApi& api, const std::string& destination)
    : api_(api),
      destination_(destination),
      file_(api.CreateTemporaryBeside(destination)),
      temporaryPath_(file_->Path()) {}

PendingFile::~PendingFile() {
    if (done_) return;
    try {
        Discard();
    } catch (const FileError&) {
        // The disk is failing already; the first error is the one reported.
    }
}

void PendingFile::Commit() {
    file_->Flush();
    CommitFlushed();
}

void PendingFile::CommitFlushed() {
    file_->Close();
    api_.ReplaceFile(temporaryPath_, destination_);
    // Set last, so a failed replace still leaves the temporary file to the destructor.
    done_ = true;
}

void PendingFile::Discard() {
    // Set first, so the destructor does not repeat a failed delete.
    done_ = true;
    file_.reset();
    api_.DeleteFileA(temporaryPath_);
}

}  // namespace velbrook
