#include <QCoreApplication>
#include <QStandardPaths>

#include "platform/NativeHost.h"
#include "platform/qt/QtDesktopServices.h"
#include "platform/win32/Win32ObjectFactory.h"
#include "platform/win32/Win32PathMap.h"
#include "platform/win32/Win32PowerActions.h"
#include "platform/win32/Win32WindowsApi.h"

namespace velbrook {

namespace {

// The local application-data folder: the report stays on this computer.
std::string ReportPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (folder + QStringLiteral("/Velbrook/last-run.txt")).toStdString();
}

}  // namespace

struct NativeHost::Parts {
    Win32WindowsApi api;
    Win32PowerActions power;
    Win32ObjectFactory factory{api};
    Win32PathMap paths;
    QtDesktopServices desktop{paths, ReportPath(),
                              QtDesktopServices::FindGuideFolder(QCoreApplication::applicationDirPath().toStdString())};
};

NativeHost::NativeHost() : parts_(std::make_unique<Parts>()) {}
NativeHost::~NativeHost() = default;
WindowsApi& NativeHost::Api() { return parts_->api; }
PowerActions& NativeHost::Power() { return parts_->power; }
ObjectFactory& NativeHost::Factory() { return parts_->factory; }
DesktopServices& NativeHost::Desktop() { return parts_->desktop; }

}  // namespace velbrook
