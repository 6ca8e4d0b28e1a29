/*
 * Builds the Linux host's services as one block of members and hands out references and pointers
 * to them. The members are wired by reference: the drive table feeds the disk API, which, directly
 * or wrapped for phones, feeds the object factory. Build switches decide whether phones, the
 * converter and the tag services take part. What Services() returns points into that block, so it
 * must not be used after the NativeHost is gone.
 */
#include <QCoreApplication>

#include "platform/NativeHost.h"
#include "platform/common/FileCopyHistory.h"
#include "platform/linux/LinuxObjectFactory.h"
#include "platform/linux/LinuxWindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/LogindPowerActions.h"
#ifdef VELBROOK_MTP
#include "platform/linux/mtp/PhoneFileSystemObject.h"
#include "platform/linux/mtp/PhoneWindowsApi.h"
#endif
#ifdef VELBROOK_CONVERTER
#include "platform/linux/LoadedConverter.h"
#endif
#include "platform/qt/QtDesktopServices.h"
#ifdef VELBROOK_TAGLIB
#include "platform/common/TagCatalog.h"
#include "platform/taglib/SongFactsReader.h"
#include "platform/taglib/TaglibTagReader.h"
#endif

namespace velbrook {

// Members are built in the order declared and destroyed in reverse, so each must stay below those
// its initializer uses.
struct NativeHost::Parts {
    XdgDirs dirs = XdgDirs::FromEnvironment();
    LiveDriveTable drives{DriveSources{.driveFile = dirs.configHome + "/velbrook/drives"}};
    LinuxWindowsApi diskApi{drives};
#ifdef VELBROOK_MTP
    PhoneDevices phones;
    PhoneWindowsApi api{diskApi, phones, dirs.stateHome + "/velbrook/phones",
                        dirs.cacheHome + "/velbrook/phone-copies"};
    // Takes the phone-aware `api`, not `diskApi`, so the objects it makes reach phones too.
    LinuxObjectFactory diskFactory{drives, api, dirs};
    PhoneObjectFactory factory{diskFactory, api};
#else
    // An alias, so that the code below and Services() can name `api` in either build.
    LinuxWindowsApi& api = diskApi;
    LinuxObjectFactory factory{drives, api, dirs};
#endif
    LogindPowerActions power;
    // applicationDirPath() needs a living QCoreApplication, so one must exist before the
    // NativeHost is made.
    QtDesktopServices desktop{drives, dirs.stateHome + "/velbrook/last-run.txt",
                              QtDesktopServices::FindGuideFolder(QCoreApplication::applicationDirPath().toStdString())};
    FileCopyHistory history{dirs.dataHome + "/velbrook/copied"};
#ifdef VELBROOK_CONVERTER
    std::optional<std::string> converterModule = LoadedConverter::FindModule();
    // Constructed even when FindModule() found nothing; Services() tests `converterModule` before
    // offering it.
    LoadedConverter converter{converterModule.value_or(""), drives, dirs.cacheHome + "/velbrook/converted"};
#endif
#ifdef VELBROOK_TAGLIB
    TaglibTagReader tags;
    TagCatalog catalog{drives, PathFromUtf8(dirs.stateHome + "/velbrook/tags.txt"), ReadSongFacts};
#endif
};

void UseStartingTerminal() {}

// Drops the program name: with argc 3 it returns argv[1] and argv[2]. argc must be at least 1.
std::vector<std::string> CommandArguments(int argc, char* argv[]) { return {argv + 1, argv + argc}; }

NativeHost::NativeHost() : parts_(std::make_unique<Parts>()) {}
// Defaulted here, where Parts is complete, as unique_ptr needs to delete it.
NativeHost::~NativeHost() = default;
HostServices NativeHost::Services() {
    HostServices services{parts_->api,     parts_->factory,  parts_->power,
                          parts_->desktop, &parts_->history, &parts_->drives};
#ifdef VELBROOK_CONVERTER
    // A build whose module is not installed converts nothing, as one without a converter.
    if (parts_->converterModule) services.converter = &parts_->converter;
#endif
#ifdef VELBROOK_TAGLIB
    services.tags = &parts_->tags;
    services.catalog = &parts_->catalog;
#endif
    return services;
}

}  // namespace velbrook
