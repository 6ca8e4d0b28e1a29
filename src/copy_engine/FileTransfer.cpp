#include "copy_engine/FileTransfer.h"

#include <algorithm>

#include "common/PathText.h"
#include "platform/common/PendingFile.h"

namespace velbrook {

void FileTransfer::YieldTimes(int count) {
    for (int i = 0; i < count; ++i) context_.view.Yield();
}

FileTransfer::Copied FileTransfer::CopyOneFile(const std::string& source, const std::string& destination,
                                               const CardTag* tag) {
    context_.view.Yield();
    return CopyFileInChunks(source, destination, tag);
}

FileTransfer::Copied FileTransfer::CopyFileInChunks(const std::string& source, const std::string& destination,
                                                    const CardTag* tag) {
    context_.view.Yield();
    if (context_.stop.raised) return Copied::No;
    auto input = context_.api.OpenForReading(source);
    auto output = std::make_unique<PendingFile>(card_, destination, staging_ + GetFileName(destination));
    // The song's own bytes start after the tag it had; the card's copy starts with the tag it gets.
    const std::int64_t from = tag ? tag->audioStart : 0;
    const std::int64_t to = tag ? static_cast<std::int64_t>(tag->bytes.size()) : 0;
    if (to > 0) output->File().WriteAt(0, std::as_bytes(std::span(tag->bytes)));
    const std::int64_t length = std::max<std::int64_t>(input->Length() - from, 0);
    if (buffer_.size() < static_cast<std::size_t>(kChunkBytes)) buffer_.resize(static_cast<std::size_t>(kChunkBytes));
    std::int64_t copied = 0;
    while (copied < length) {
        if (context_.stop.raised) {
            input.reset();
            output->Discard();
            return Copied::No;
        }
        const auto size = static_cast<std::size_t>(std::min(kChunkBytes, length - copied));
        YieldTimes(4);
        // The chunk goes from file to file inside the system where it can.
        output->File().CopyFrom(*input, from + copied, to + copied, std::span(buffer_.data(), size));
        copied += static_cast<std::int64_t>(size);
        context_.view.BytesWritten(static_cast<std::int64_t>(size));
        YieldTimes(3);
    }
    output->File().GrantPermissions(input->Permissions());
    input.reset();
    group_.Add(std::move(output), source, to + length);
    return Copied::Waiting;
}

bool FileTransfer::DeleteFromCard(const std::string& path) {
    for (int attempts = 0;; ++attempts) {
        context_.view.Yield();
        try {
            return card_.RemoveFile(path);
        } catch (const FileError&) {
            // A file another program holds open may be free a moment later.
            if (attempts >= kDeleteAttemptLimit) throw;
        }
    }
}

void FileTransfer::DeleteFileQuiet(const std::string& path) { card_.DeleteFileA(path); }

void DeleteFileWithRetry(EngineContext& context, const std::string& path) {
    int attempts = 0;
    while (context.fso.FileExists(path)) {
        context.view.Yield();
        ++attempts;
        try {
            context.fso.DeleteFile(path);
        } catch (const std::exception&) {
            // One attempt; the loop looks again whether the file is gone.
        }
        if (attempts > kDeleteAttemptLimit) break;
    }
}

}  // namespace velbrook
