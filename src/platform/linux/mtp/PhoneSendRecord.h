#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace velbrook {

// The sends to one phone that began and were not confirmed: MTP writes a
// file under its final name, so a send cut short (the cable pulled, the
// program killed) leaves a partial song that only this record tells from a
// whole one. The file is also the phone's lock: one run per phone.
class PhoneSendRecord {
public:
    struct Send {
        std::uint32_t storage = 0;
        std::string path;  // below the storage's top, folders by backslashes
    };

    // Opens and locks the record of the phone with this serial in `folder`.
    // Throws DestinationRefused when another run holds it, FileError when it
    // cannot be kept.
    PhoneSendRecord(const std::string& folder, const std::string& serial);

    // The sends a run before this one began and did not confirm.
    const std::vector<Send>& Unconfirmed() const { return sends_; }
    // Written through to the disk before the send starts.
    void Began(const Send& send);
    // The send is whole on the phone, or its object is gone.
    void Ended(const Send& send);

private:
    void Write();

    std::string path_;
    UniqueFd fd_;
    std::vector<Send> sends_;
};

}  // namespace velbrook
