/*
 * Finds the phones plugged in and gives each of their storages a drive letter. Storages decides
 * whether a new look is due; Look drops devices that are gone, opens new ones and rebuilds the
 * letters and the list, which Find and Letters then read without asking a phone.
 */
#include "platform/linux/mtp/PhoneDevices.h"

#include <algorithm>

namespace velbrook {

namespace {

constexpr auto kLookAgainAfter = std::chrono::seconds(1);

// A storage id can repeat between phones, so the serial goes first: serial S1 and id 65537 give
// "S1/65537".
std::string KeyOf(const MtpDevice& device, const MtpStorage& storage) {
    return device.Serial() + "/" + std::to_string(storage.id);
}

}  // namespace

const std::vector<PhoneStorage>& PhoneDevices::Storages(std::uint32_t disks) {
    const auto now = std::chrono::steady_clock::now();
    if (!lookedOnce_ || (held_ == 0 && now - looked_ >= kLookAgainAfter)) {
        Look(disks);
        // Taken afresh: after a look of three seconds `now` would already be too old, and the next
        // call would look again.
        looked_ = std::chrono::steady_clock::now();
        lookedOnce_ = true;
    }
    return storages_;
}

const PhoneStorage* PhoneDevices::Find(char letter) const {
    for (const auto& storage : storages_) {
        if (storage.letter == letter) return &storage;
    }
    return nullptr;
}

std::uint32_t PhoneDevices::Letters() const {
    std::uint32_t mask = 0;
    for (const auto& storage : storages_) mask |= 1u << (storage.letter - 'A');
    return mask;
}

// letters_ is searched too because storages_ still has the last look's list while a look runs:
// with only C: taken, a new phone's two storages get Z and then Y. Zero means no letter is left,
// and Look skips that storage.
char PhoneDevices::FreeLetter(std::uint32_t taken) const {
    for (char letter = 'Z'; letter >= 'D'; --letter) {
        if (taken & (1u << (letter - 'A'))) continue;
        const bool given =
            std::any_of(letters_.begin(), letters_.end(), [&](const auto& kept) { return kept.second == letter; });
        if (!given) return letter;
    }
    return 0;
}

void PhoneDevices::Look(std::uint32_t disks) {
    const std::vector<std::string> detected = MtpDevice::Detected();
    std::erase_if(open_, [&](const auto& entry) {
        return std::find(detected.begin(), detected.end(), entry.first) == detected.end();
    });
    for (const auto& location : detected) {
        if (open_.contains(location)) continue;
        try {
            if (auto device = MtpDevice::Open(location)) open_.emplace(location, std::move(device));
        } catch (const MtpFailure&) {
            // Held by another program: it is not offered until it is free.
        }
    }
    std::vector<PhoneStorage> storages;
    std::map<std::string, char> letters;
    for (auto it = open_.begin(); it != open_.end();) {
        std::vector<MtpStorage> figures;
        try {
            // This also tests that an open session still works: a device that fails here is
            // dropped, and a later look opens it anew if it is still detected.
            figures = it->second->Storages();
        } catch (const MtpFailure&) {
            it = open_.erase(it);
            continue;
        }
        for (const auto& storage : figures) {
            const std::string key = KeyOf(*it->second, storage);
            const auto kept = letters_.find(key);
            char letter = kept != letters_.end() ? kept->second : FreeLetter(disks | Letters());
            if (letter == 0) continue;
            letters_[key] = letter;
            letters[key] = letter;
            storages.push_back(
                {letter, it->second, storage, it->second->Name() + " \u2014 " + storage.description + " (MTP)"});
        }
        ++it;
    }
    // Only storages seen in this look carry over, which frees the letters of the others.
    letters_ = std::move(letters);
    storages_ = std::move(storages);
}

}  // namespace velbrook
