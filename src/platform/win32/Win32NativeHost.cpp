/*
 * Builds the Windows backend of the Qt program and hands it out as HostServices. NativeHost owns
 * all the services in one Parts object, and Services only points into it, so the host must outlive
 * what it returns. The converter and the TagLib services exist only in builds that define their
 * macros. Two free functions deal with the starting terminal and the command line.
 */
#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdio>

#include "platform/NativeHost.h"
#include "platform/common/FileCopyHistory.h"
#ifdef VELBROOK_CONVERTER
#include "platform/ffmpeg/FfmpegConverter.h"
#endif
#ifdef VELBROOK_TAGLIB
#include "platform/common/TagCatalog.h"
#include "platform/taglib/SongFactsReader.h"
#include "platform/taglib/TaglibTagReader.h"
#endif
#include "platform/qt/QtDesktopServices.h"
#include "platform/win32/WideArguments.h"
#include "platform/win32/Win32Headers.h"
#include "platform/win32/Win32ObjectFactory.h"
#include "platform/win32/Win32PathMap.h"
#include "platform/win32/Win32PowerActions.h"
#include "platform/win32/Win32WindowsApi.h"

namespace velbrook {

namespace {

// The local application-data folder: the report and the copy history stay on this computer.
std::string DataPath(const char* name) {
    // The generic location has no program name in it, so the program's own folder is added here.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (folder + QStringLiteral("/Velbrook/") + QString::fromLatin1(name)).toStdString();
}

}  // namespace

// Members are built in this order and destroyed in reverse: api must stay above factory, and paths
// above the desktop, converter and catalog that take it.
struct NativeHost::Parts {
    Win32WindowsApi api;
    Win32PowerActions power;
    Win32ObjectFactory factory{api};
    Win32PathMap paths;
    // The guide search asks for the program's folder, which Qt knows only once the application
    // object exists; the host must be made after it.
    QtDesktopServices desktop{paths, DataPath("last-run.txt"),
                              QtDesktopServices::FindGuideFolder(QCoreApplication::applicationDirPath().toStdString())};
    FileCopyHistory history{DataPath("copied")};
#ifdef VELBROOK_CONVERTER
    FfmpegConverter converter{paths, DataPath("converted")};
#endif
#ifdef VELBROOK_TAGLIB
    TaglibTagReader tags;
    TagCatalog catalog{paths, PathFromUtf8(DataPath("tags.txt")), ReadSongFacts};
#endif
};

void UseStartingTerminal() {
    // Fails when the parent has no console or this process already has one; the streams are then
    // left alone. Attaching comes first because CONOUT$ names the attached console.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Output already redirected to a file or a pipe stays there.
    if (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN) std::freopen("CONOUT$", "w", stdout);
    if (::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN) std::freopen("CONOUT$", "w", stderr);
}

std::vector<std::string> CommandArguments(int argc, char* argv[]) {
    // The wide line keeps characters that argv's code page may not hold. argv serves only when the
    // wide line has no UTF-8 form, and needs argc to be at least 1.
    if (auto wide = ArgumentsOf(::GetCommandLineW())) return std::move(*wide);
    return {argv + 1, argv + argc};
}

NativeHost::NativeHost() : parts_(std::make_unique<Parts>()) {}
// Defaulted here, where Parts is complete, as unique_ptr needs that to delete it.
NativeHost::~NativeHost() = default;
HostServices NativeHost::Services() {
    HostServices services{parts_->api,     parts_->factory,  parts_->power,
                          parts_->desktop, &parts_->history, &parts_->paths};
#ifdef VELBROOK_CONVERTER
    services.converter = &parts_->converter;
#endif
#ifdef VELBROOK_TAGLIB
    services.tags = &parts_->tags;
    services.catalog = &parts_->catalog;
#endif
    return services;
}

}  // namespace velbrook
