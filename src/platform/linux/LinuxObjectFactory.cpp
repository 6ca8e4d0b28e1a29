/*
 * Gives out the Linux file system and shell objects by identifier. Each creator asks Allowed first
 * and answers null when the identifier is refused or is not the one it makes.
 */
#include "platform/linux/LinuxObjectFactory.h"

#include "common/PathText.h"
#include "platform/linux/LinuxFileSystemObject.h"
#include "platform/linux/LinuxShellObject.h"

namespace velbrook {

LinuxObjectFactory::LinuxObjectFactory(const PathMap& paths, WindowsApi& api, XdgDirs dirs,
                                       std::set<std::string> refused)
    : paths_(paths), api_(api), dirs_(std::move(dirs)) {
    // Folded on the way in because Allowed folds the identifier it looks up: a refusal then holds
    // in whatever case a script writes it.
    for (const auto& id : refused) refused_.insert(FoldCase(id));
}

bool LinuxObjectFactory::Allowed(const std::string& progId, const char* expected) const {
    return EqualsIgnoringCase(progId, expected) && !refused_.contains(FoldCase(progId));
}

std::unique_ptr<FileSystemObject> LinuxObjectFactory::CreateFileSystemObject(const std::string& progId) {
    if (!Allowed(progId, kFileSystemProgId)) return nullptr;
    return std::make_unique<LinuxFileSystemObject>(paths_, api_);
}

std::unique_ptr<ShellObject> LinuxObjectFactory::CreateShellObject(const std::string& progId) {
    if (!Allowed(progId, kShellProgId)) return nullptr;
    return std::make_unique<LinuxShellObject>(paths_, dirs_);
}

}  // namespace velbrook
