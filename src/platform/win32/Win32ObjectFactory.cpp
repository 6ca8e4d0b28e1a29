/*
 * Serves one programmatic identifier per method, compared with letter case ignored, and builds the
 * Windows object behind it. A different identifier gives an empty pointer, and so does a shell
 * object that Create() cannot obtain.
 */
#include "platform/win32/Win32ObjectFactory.h"

#include "common/PathText.h"
#include "platform/win32/Win32FileSystemObject.h"
#include "platform/win32/Win32ShellObject.h"

namespace velbrook {

std::unique_ptr<FileSystemObject> Win32ObjectFactory::CreateFileSystemObject(const std::string& progId) {
    if (!EqualsIgnoringCase(progId, kFileSystemProgId)) return nullptr;
    return std::make_unique<Win32FileSystemObject>(api_);
}

std::unique_ptr<ShellObject> Win32ObjectFactory::CreateShellObject(const std::string& progId) {
    if (!EqualsIgnoringCase(progId, kShellProgId)) return nullptr;
    return Win32ShellObject::Create();
}

}  // namespace velbrook
