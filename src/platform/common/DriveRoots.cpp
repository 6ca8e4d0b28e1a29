/*
 * Turns the bit mask of drives into root texts, one bit per letter: a mask of 0x0C gives C: and
 * D:.
 */
#include "platform/common/DriveRoots.h"

#include "common/PathText.h"

namespace velbrook {

std::vector<std::string> LogicalDriveRoots(WindowsApi& api) {
    const std::uint32_t drives = api.GetLogicalDrives();
    std::vector<std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (drives & (1u << (letter - 'A'))) roots.push_back(DriveRootOf(letter));
    }
    return roots;
}

}  // namespace velbrook
