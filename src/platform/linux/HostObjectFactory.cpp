/*
 * Creates the host's file system and shell objects when asked for by program id. Both creators go
 * through the same check, and a null result means the id is a different one or has been refused.
 */
#include "platform/linux/HostObjectFactory.h"

#include "common/PathText.h"
#include "platform/linux/HostFileSystemObject.h"
#include "platform/linux/HostShellObject.h"

namespace velbrook {

HostObjectFactory::HostObjectFactory(const PathMap& paths, WindowsApi& api, XdgDirs dirs, std::set<std::string> refused)
    : paths_(paths), api_(api), dirs_(std::move(dirs)) {
    // Stored folded, because Allowed folds the requested id before looking it up; letter case then
    // cannot get round a refusal.
    for (const auto& id : refused) refused_.insert(FoldCase(id));
}

bool HostObjectFactory::Allowed(const std::string& progId, const char* expected) const {
    return EqualsIgnoringCase(progId, expected) && !refused_.contains(FoldCase(progId));
}

std::unique_ptr<FileSystemObject> HostObjectFactory::CreateFileSystemObject(const std::string& progId) {
    if (!Allowed(progId, kFileSystemProgId)) return nullptr;
    return std::make_unique<HostFileSystemObject>(paths_, api_);
}

std::unique_ptr<ShellObject> HostObjectFactory::CreateShellObject(const std::string& progId) {
    if (!Allowed(progId, kShellProgId)) return nullptr;
    return std::make_unique<HostShellObject>(paths_, dirs_);
}

}  // namespace velbrook
