#pragma once

#include "platform/WindowsApi.h"
#include "platform/win32/UniqueHandle.h"

namespace velbrook {

// A destination folder held for one run on Windows: the folder stays open
// so that it cannot be renamed or removed, a named kernel object marks it as
// taken (nothing is written to the card for it), and the volume's serial
// number tells whether the letter still names the same disk.
class Win32DestinationHold : public DestinationHold {
public:
    // Throws DestinationRefused.
    explicit Win32DestinationHold(const std::string& folder);

    void Verify() override;
    void FlushToDisk(const std::string& lastCopy) override;

private:
    [[noreturn]] void Gone() const;

    std::wstring root_;
    DWORD serial_ = 0;
    UniqueHandle folder_;
    UniqueHandle taken_;
};

}  // namespace velbrook
