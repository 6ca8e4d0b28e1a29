/*
 * Tests the folder first, then asks for the drive type of the path's first two characters, such as
 * "E:".
 */
#include "copy_engine/DestinationCheck.h"

namespace velbrook {

DestinationCheck CheckDestination(const std::string& destination, FileSystemObject& fso, WindowsApi& api) {
    if (!IsValidFolder(destination, fso)) return DestinationCheck::Missing;
    if (api.GetDriveTypeA(destination.substr(0, 2)) != DRIVE_REMOVABLE) return DestinationCheck::NotRemovable;
    return DestinationCheck::Usable;
}

}  // namespace velbrook
