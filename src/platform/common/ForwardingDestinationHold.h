/*
 * Decorates a destination hold: each override hands its arguments unchanged to the wrapped object
 * and gives back that object's result. Nothing is caught or remembered here, so an exception from
 * the wrapped hold reaches the caller as it is.
 */
#pragma once

#include <memory>

#include "platform/WindowsApi.h"

namespace velbrook {

// Passes every call on to another hold; a subclass changes the few it must
// (a dry run that writes nothing, a test that records the flushes).
class ForwardingDestinationHold : public DestinationHold {
public:
    // Takes ownership of the wrapped hold. It must not be null, since the methods call through it
    // without a check.
    explicit ForwardingDestinationHold(std::unique_ptr<DestinationHold> inner) : inner_(std::move(inner)) {}

    void Verify() override { inner_->Verify(); }
    void FlushToDisk(const std::string& lastCopy) override { inner_->FlushToDisk(lastCopy); }
    FolderListing ListFolder(const std::string& folder) override { return inner_->ListFolder(folder); }
    void MakeFolder(const std::string& folder) override { inner_->MakeFolder(folder); }
    bool RemoveEmptyFolder(const std::string& folder) override { return inner_->RemoveEmptyFolder(folder); }
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override {
        return inner_->CreateTemporaryBeside(beside);
    }
    bool DeleteFileA(const std::string& path) override { return inner_->DeleteFileA(path); }
    bool RemoveFile(const std::string& path) override { return inner_->RemoveFile(path); }
    std::unique_ptr<ByteFile> OpenFile(const std::string& path) override { return inner_->OpenFile(path); }
    void PutInPlace(const std::string& from, const std::string& to) override { inner_->PutInPlace(from, to); }
    void ReadBackWhenPlaced() override { inner_->ReadBackWhenPlaced(); }
    std::optional<std::string> WhyNoMoves() const override { return inner_->WhyNoMoves(); }

protected:
    // Protected rather than private, so that a subclass's override can add its own work and still
    // reach the wrapped hold.
    std::unique_ptr<DestinationHold> inner_;
};

}  // namespace velbrook
