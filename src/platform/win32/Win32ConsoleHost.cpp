/*
 * Assembles the backend objects a console run needs and hands them out as one HostServices. They
 * live in Parts, created with the host, so the services are usable only as long as the host
 * exists. The desktop object writes messages to standard error and keeps a single report file,
 * replaced on each save and read back on request; opening folders, web pages or the report does
 * nothing here.
 */
#include "platform/win32/Win32ConsoleHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/common/FileCopyHistory.h"
#ifdef VELBROOK_CONVERTER
#include "platform/ffmpeg/FfmpegConverter.h"
#endif
#ifdef VELBROOK_TAGLIB
#include "platform/taglib/TaglibTagReader.h"
#endif
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Headers.h"
#include "platform/win32/Win32ObjectFactory.h"
#include "platform/win32/Win32PathMap.h"
#include "platform/win32/Win32PowerActions.h"
#include "platform/win32/Win32WindowsApi.h"

namespace velbrook {

namespace {

// The local application-data folder, where the window keeps the report and the copy history too.
std::string DataPath(const char* name) {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    // The call returns 0 for an unset variable and the needed size when the buffer is too small,
    // so both bounds are tested. On failure the path becomes relative, such as
    // .\Velbrook\last-run.txt.
    const auto text = length > 0 && length < MAX_PATH ? FromWide(std::wstring(folder, length)) : std::nullopt;
    return (text ? *text : std::string(".")) + "\\Velbrook\\" + name;
}

// A console has no desktop: messages go to standard error, and the report is
// kept where the window keeps it.
class ConsoleDesktop : public DesktopServices {
public:
    explicit ConsoleDesktop(std::string reportPath) : reportPath_(std::move(reportPath)) {}

    void ShowMessage(const std::string& text, bool) override { std::fprintf(stderr, "velbrook: %s\n", text.c_str()); }
    void OpenFolder(const std::string&) override {}
    void OpenWebPage(const std::string&) override {}
    std::string SiteBaseAddress() override { return {}; }
    void SaveRunReport(const std::string& report) override;
    std::string RunReportText() override;
    void OpenRunReport() override {}
    void EndProgram() override {
        // _Exit runs no destructors or exit handlers and may leave buffered output unwritten, so
        // the C streams are flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }

private:
    std::string reportPath_;
};

void ConsoleDesktop::SaveRunReport(const std::string& report) {
    const auto path = ToWidePath(reportPath_);
    const auto partial = ToWidePath(reportPath_ + ".partial");
    if (!path || !partial) throw std::runtime_error(reportPath_ + ": the name cannot be written as UTF-16");
    ::CreateDirectoryW(path->substr(0, path->find_last_of(L'\\')).c_str(), nullptr);
    {
        // The inner block closes the stream before the move below, since a file still open without
        // delete sharing could not be renamed.
        std::ofstream out(std::filesystem::path(*partial), std::ios::binary | std::ios::trunc);
        out.write(report.data(), static_cast<std::streamsize>(report.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers
        // those steps too.
        if (!out.flush()) throw std::runtime_error(reportPath_ + ".partial: it cannot be written");
    }
    // Written whole under another name and then put in place, so an old report is never half replaced.
    if (!::MoveFileExW(partial->c_str(), path->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw std::runtime_error(reportPath_ + ": " + Win32Message(::GetLastError()));
    }
}

std::string ConsoleDesktop::RunReportText() {
    const auto path = ToWidePath(reportPath_);
    if (!path) return {};
    // A missing report leaves the stream unopened, and the result is an empty text.
    std::ifstream in(std::filesystem::path(*path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The order matters: factory takes api and converter takes paths when they are built, so those two
// must be declared before them.
struct Win32ConsoleHost::Parts {
    Win32WindowsApi api;
    Win32PowerActions power;
    Win32ObjectFactory factory{api};
    Win32PathMap paths;
    ConsoleDesktop desktop{DataPath("last-run.txt")};
    FileCopyHistory history{DataPath("copied")};
#ifdef VELBROOK_CONVERTER
    FfmpegConverter converter{paths, DataPath("converted")};
#endif
#ifdef VELBROOK_TAGLIB
    TaglibTagReader tags;
#endif
};

Win32ConsoleHost::Win32ConsoleHost() : parts_(std::make_unique<Parts>()) {}
// Defined here because unique_ptr needs the complete Parts to delete it.
Win32ConsoleHost::~Win32ConsoleHost() = default;

HostServices Win32ConsoleHost::Services() {
    HostServices services{parts_->api,     parts_->factory,  parts_->power,
                          parts_->desktop, &parts_->history, &parts_->paths};
#ifdef VELBROOK_CONVERTER
    services.converter = &parts_->converter;
#endif
#ifdef VELBROOK_TAGLIB
    services.tags = &parts_->tags;
#endif
    return services;
}

}  // namespace velbrook
