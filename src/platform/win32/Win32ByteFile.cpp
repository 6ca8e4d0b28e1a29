/*
 * Reads and writes a file at explicit offsets, in pieces, until the whole buffer is done or an
 * error is thrown. Reads use the ordinary handle until ForgetCached opens a second one that
 * bypasses the system's cache; from then on ReadAt goes through ReadUncached, while writes stay on
 * the first handle. Failures pass through Fail, which picks the exception by the file's role.
 */
#include "platform/win32/Win32ByteFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/win32/Win32Error.h"

namespace velbrook {

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestPiece = 1u << 30;
// A multiple of every disk's sector size.
constexpr std::int64_t kSectorBound = 4096;
constexpr std::size_t kBouncePiece = 1u << 20;

// Splits the offset into two 32-bit halves: 5 GiB, 0x140000000, becomes Offset 0x40000000 and
// OffsetHigh 1.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

}  // namespace

Win32ByteFile::Win32ByteFile(UniqueHandle handle, std::string path, bool destination)
    : handle_(std::move(handle)), path_(std::move(path)), destination_(destination) {}

void Win32ByteFile::Fail(const char* what, DWORD error) const {
    if (!destination_) throw SourceError(what, path_, error);
    throw CardError(what, path_, error, CardScopeOf(error));
}

std::int64_t Win32ByteFile::Length() {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.Get(), &size)) Fail("Cannot measure", ::GetLastError());
    return size.QuadPart;
}

void Win32ByteFile::ReadAt(std::int64_t offset, std::span<std::byte> buffer) {
    if (uncached_) return ReadUncached(offset, buffer);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto piece = static_cast<DWORD>(std::min(buffer.size() - done, kLargestPiece));
        OVERLAPPED position = At(offset + static_cast<std::int64_t>(done));
        DWORD got = 0;
        if (!::ReadFile(handle_.Get(), buffer.data() + done, piece, &got, &position)) {
            const DWORD error = ::GetLastError();
            // The end of the file is let through here, as got is then 0 and the check below
            // reports it.
            if (error != ERROR_HANDLE_EOF) Fail("Cannot read", error);
        }
        // The file ended early: it shrank while it was read.
        if (got == 0) Fail("Cannot read", ERROR_HANDLE_EOF);
        done += got;
    }
}

void Win32ByteFile::WriteAt(std::int64_t offset, std::span<const std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto piece = static_cast<DWORD>(std::min(buffer.size() - done, kLargestPiece));
        OVERLAPPED position = At(offset + static_cast<std::int64_t>(done));
        DWORD written = 0;
        if (!::WriteFile(handle_.Get(), buffer.data() + done, piece, &written, &position)) {
            Fail("Cannot write", ::GetLastError());
        }
        // Without this, a write that succeeds with 0 bytes would repeat forever.
        if (written == 0) Fail("Cannot write", ERROR_DISK_FULL);
        done += written;
    }
}

// The buffer's size is the number of bytes copied.
void Win32ByteFile::CopyFrom(ByteFile& source, std::int64_t from, std::int64_t to, std::span<std::byte> buffer) {
    source.ReadAt(from, buffer);
    WriteAt(to, buffer);
}

void Win32ByteFile::Flush() {
    if (!::FlushFileBuffers(handle_.Get())) Fail("Cannot flush", ::GetLastError());
}

void Win32ByteFile::ForgetCached() {
    // ReOpenFile gives a separate handle to the same file, so the first stays usable.
    uncached_ = UniqueHandle(::ReOpenFile(
        handle_.Get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_NO_BUFFERING));
    if (!uncached_) Fail("Cannot read back", ::GetLastError());
}

void Win32ByteFile::ReadUncached(std::int64_t offset, std::span<std::byte> buffer) {
    // The extra 4096 bytes leave room to move the start up to a sector bound and still hold a full
    // piece.
    bounce_.resize(kBouncePiece + kSectorBound);
    const auto address = reinterpret_cast<std::uintptr_t>(bounce_.data());
    // An address 16 past a bound moves up by 4080; one already on a bound moves by 0, thanks to
    // the outer remainder.
    std::byte* const aligned = bounce_.data() + (kSectorBound - address % kSectorBound) % kSectorBound;
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::int64_t wanted = offset + static_cast<std::int64_t>(done);
        // For offset 5000 the read starts at 4096 and the first 904 bytes are skipped.
        const std::int64_t start = wanted - wanted % kSectorBound;
        const auto skip = static_cast<std::size_t>(wanted - start);
        OVERLAPPED position = At(start);
        DWORD got = 0;
        if (!::ReadFile(uncached_.Get(), aligned, static_cast<DWORD>(kBouncePiece), &got, &position)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_HANDLE_EOF) Fail("Cannot read back", error);
        }
        // Nothing past the skipped bytes means the file ends before the wanted offset. A short
        // read that reaches beyond them is still used.
        if (got <= skip) Fail("Cannot read back", ERROR_HANDLE_EOF);
        const std::size_t taken = std::min<std::size_t>(got - skip, buffer.size() - done);
        std::copy_n(aligned + skip, taken, buffer.data() + done);
        done += taken;
    }
}

void Win32ByteFile::Close() {
    // Only the main handle's close is checked, as the second one was opened just for reading.
    uncached_.Close();
    if (!handle_.Close()) Fail("Cannot close", ::GetLastError());
}

}  // namespace velbrook
