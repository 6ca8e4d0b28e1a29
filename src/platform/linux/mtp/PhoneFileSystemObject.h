#pragma once

#include <memory>

#include "platform/linux/mtp/PhoneWindowsApi.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// The file-system object with the phones' folders: a phone's path is listed
// and changed over MTP, any other the inner object's.
class PhoneFileSystemObject : public FileSystemObject {
public:
    PhoneFileSystemObject(std::unique_ptr<FileSystemObject> inner, PhoneWindowsApi& api);

    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    void DeleteFile(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    bool DeleteEmptyFolder(const std::string& path) override;
    void CopyFile(const std::string& source, const std::string& destination, bool overwrite) override;

private:
    std::unique_ptr<FileSystemObject> inner_;
    PhoneWindowsApi& api_;
};

// Makes the inner factory's objects, its file-system object with the phones'.
class PhoneObjectFactory : public ObjectFactory {
public:
    PhoneObjectFactory(ObjectFactory& inner, PhoneWindowsApi& api) : inner_(inner), api_(api) {}

    std::unique_ptr<FileSystemObject> CreateFileSystemObject(const std::string& progId) override;
    std::unique_ptr<ShellObject> CreateShellObject(const std::string& progId) override {
        return inner_.CreateShellObject(progId);
    }

private:
    ObjectFactory& inner_;
    PhoneWindowsApi& api_;
};

}  // namespace velbrook
