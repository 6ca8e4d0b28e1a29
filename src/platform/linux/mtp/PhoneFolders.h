#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/mtp/PhoneDevices.h"

namespace velbrook {

// A phone storage's folders by path text ("Z:\Music\Live"), for the folder
// browser and the checks before a run; a run goes through its hold instead.
class PhoneFolders {
public:
    explicit PhoneFolders(const PhoneStorage& phone) : phone_(phone) {}

    // The object at the path (the storage's top is a folder); none when there
    // is none or the phone does not answer.
    std::optional<MtpEntry> Find(const std::string& path);
    // The objects in the folder at the path. Throws MtpFailure when there is
    // no such folder or it cannot be listed.
    std::vector<MtpEntry> List(const std::string& path);
    // Makes the folder at the path, whose parent is there. Throws MtpFailure.
    void MakeFolder(const std::string& path);
    // Removes the object at the path; false when it is not there or stays.
    bool Remove(const std::string& path, bool folder);

private:
    // The names below the storage's top; none for a path of another drive.
    std::optional<std::vector<std::string>> NamesOf(const std::string& path) const;
    std::optional<MtpEntry> Walk(const std::vector<std::string>& names);

    const PhoneStorage& phone_;
};

}  // namespace velbrook
