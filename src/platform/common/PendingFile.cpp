/*
 * Creates the temporary file on construction and ends it by a rename or a removal, with done_
 * telling the destructor whether either has happened.
 */
#include "platform/common/PendingFile.h"

namespace velbrook {

PendingFile::PendingFile(FilePlacement& placement, const std::string& destination, const std::string& temporaryBeside)
    : placement_(placement),
      destination_(destination),
      file_(placement.CreateTemporaryBeside(temporaryBeside.empty() ? destination : temporaryBeside)),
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
    placement_.PutInPlace(temporaryPath_, destination_);
    // Set only after the rename, so when that throws the destructor still removes the temporary
    // file.
    done_ = true;
}

void PendingFile::Discard() {
    // Set first, so a failed delete is not tried again by the destructor.
    done_ = true;
    file_.reset();
    placement_.DeleteFileA(temporaryPath_);
}

}  // namespace velbrook
