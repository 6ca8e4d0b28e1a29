/*
 * Checks what QtDesktopServices hands to the system's opener, and how it keeps the run report, by
 * putting a script named xdg-open first on PATH. The script leaves its arguments in a file in a
 * temporary folder; a test calls the service, then waits for that file and compares it. PATH
 * belongs to the whole process, so each test that changes it puts it back before the next one
 * runs. The failure cases use a report path that can't be created and a PATH without an opener.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "platform/qt/QtDesktopServices.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TextOf;

// A stand-in xdg-open first on PATH that writes its arguments, one per line.
class StubOpener {
public:
    // The script writes to args.tmp and then renames it to args. A rename within one folder
    // happens in one step, so Arguments() can't read a half-written list.
    StubOpener() {
        test::WriteText(dir.Path() / "bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                         (dir / "args.tmp") + "\"\nmv \"" + (dir / "args.tmp") +
                                                         "\" \"" + (dir / "args") + "\"\n");
        // Without the execute permission the PATH search would pass over the script.
        fs::permissions(dir.Path() / "bin/xdg-open", fs::perms::owner_all);
        path_ = qgetenv("PATH");
        // The old PATH stays behind the stub's folder because the script itself needs mv.
        qputenv("PATH", QByteArray::fromStdString(dir / "bin") + ":" + path_);
    }
    ~StubOpener() { qputenv("PATH", path_); }

    // The arguments of the last call; empty when it was not called within a few seconds.
    std::string Arguments() {
        // The opener runs as a process of its own, so its file may appear late: 100 waits of 50 ms
        // give it up to 5 seconds.
        for (int i = 0; i < 100 && !fs::exists(dir.Path() / "args"); ++i) QThread::msleep(50);
        const std::string text = test::ReadText(dir.Path() / "args");
        // Removed so that the next call waits for a new file instead of reading this one again.
        fs::remove(dir.Path() / "args");
        return text;
    }

    TempDir dir;

private:
    // PATH as it was before the stub, put back by the destructor.
    QByteArray path_;
};

TEST(QtDesktopServicesTest, FolderGoesToTheOpenerAsOneArgument) {
    StubOpener opener;
    test::TestHost host;
    // A shell would split this name at the space, trip on its quotes and run the touch command.
    // Such a run would leave a file named pwned in the working directory, which the last check
    // looks for.
    const fs::path folder = opener.dir.Path() / "-a b'c\";$(touch pwned)";
    fs::create_directories(folder);
    QtDesktopServices desktop(*host.drives, opener.dir / "state/velbrook/last-run.txt", "");
    desktop.OpenFolder(TextOf(folder.string()));
    const std::string arguments = opener.Arguments();
    ASSERT_FALSE(arguments.empty()) << "xdg-open was not called";
    // The script ends each argument with a newline, so a first newline at the very end means a
    // single argument.
    EXPECT_EQ(arguments.find('\n'), arguments.size() - 1) << "exactly one argument: " << arguments;
    EXPECT_EQ(arguments, folder.string() + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

// The web page is the guide built beside the program, found from the program's folder of this build.
TEST(QtDesktopServicesTest, TheGuideIsFoundAndOpened) {
    StubOpener opener;
    test::TestHost host;
    const std::string program = QCoreApplication::applicationDirPath().toStdString() + "/../src/app";
    const std::string guide = QtDesktopServices::FindGuideFolder(program);
    ASSERT_FALSE(guide.empty()) << "no guide beside " << program;
    EXPECT_TRUE(fs::exists(fs::path(guide) / "docs/screenshot.png"));
    QtDesktopServices desktop(*host.drives, opener.dir / "last-run.txt", guide);
    const std::string base = desktop.SiteBaseAddress();
    EXPECT_TRUE(base.starts_with("file:///") && base.ends_with("/")) << base;
    desktop.OpenWebPage(base + "index.html");
    // The guide's path begins with a slash, which gives the three slashes the base address is
    // checked for.
    EXPECT_EQ(opener.Arguments(), "file://" + guide + "/index.html\n");
    desktop.OpenWebPage(base + "missing.html");
    desktop.OpenWebPage("ftp://example.org/x");
    desktop.OpenWebPage("https://example.org/");
    // One read covers three calls: the missing page and the ftp address must not reach the opener,
    // so the file holds the https address.
    EXPECT_EQ(opener.Arguments(), "https://example.org/\n") << "only pages that exist, and https, are opened";
}

// The report outlives the program and is replaced whole by the next run's.
TEST(QtDesktopServicesTest, RunReportIsKeptAndOpened) {
    StubOpener opener;
    test::TestHost host;
    const fs::path report = opener.dir.Path() / "state/velbrook/last-run.txt";
    QtDesktopServices desktop(*host.drives, report.string(), "");
    // No report exists yet, so this call must start nothing; the state/velbrook folder isn't there
    // either until the first save.
    desktop.OpenRunReport();
    desktop.SaveRunReport("first run\n");
    desktop.SaveRunReport("second run\n");
    EXPECT_EQ(test::ReadText(report), "second run\n");
    desktop.OpenRunReport();
    EXPECT_EQ(opener.Arguments(), report.string() + "\n") << "only the existing report is opened";
}

TEST(QtDesktopServicesTest, AReportThatCannotBeKeptThrowsWithItsPath) {
    TempDir dir;
    test::TestHost host;
    // A plain file stands where the folder is needed, so creating the report fails whatever the
    // user's rights, even for root.
    test::WriteText(dir.Path() / "state", "a file where the report's folder would be\n");
    const fs::path report = dir.Path() / "state/last-run.txt";
    QtDesktopServices desktop(*host.drives, report.string(), "");
    try {
        desktop.SaveRunReport("a run\n");
        ADD_FAILURE() << "a report under a file was kept";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with(report.string() + ": ")) << error.what();
    }
    // A failed save must leave no report text behind.
    EXPECT_EQ(desktop.RunReportText(), "");
}

// Where no program opens a file, the user is told so rather than left waiting.
TEST(QtDesktopServicesTest, WhatNothingOpensIsSaid) {
    TempDir noOpener;
    const QByteArray path = qgetenv("PATH");
    // PATH now names just an empty folder, so no opener can be found.
    qputenv("PATH", QByteArray::fromStdString(noOpener.Path().string()));
    test::TestHost host;
    const fs::path report = noOpener.Path() / "last-run.txt";
    QtDesktopServices desktop(*host.drives, report.string(), "");
    desktop.SaveRunReport("a run\n");
    QString told;
    // Queued before the call because the message box blocks OpenRunReport in its own event loop.
    // The timer fires inside that loop, notes the text and accepts the box so the call can return.
    // If no box is up, told stays empty and the comparison fails.
    QTimer::singleShot(0, [&told] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        told = box->text();
        box->accept();
    });
    desktop.OpenRunReport();
    // Put back by hand before the check, as no StubOpener does it here.
    qputenv("PATH", path);
    EXPECT_EQ(told.toStdString(), "Nothing on this computer opens " + report.string() + ".");
}

}  // namespace
}  // namespace velbrook
