#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "copy_engine/RandomDraw.h"
#include "gui/RecordingDesktop.h"
#include "main_window/FolderBrowserDialog.h"
#include "main_window/MainWindow.h"
#include "support/RecordingPower.h"
#include "support/TestHost.h"

namespace velbrook::test {

// The host's objects, with every registry write noted in order.
class RecordingFactory : public ObjectFactory {
public:
    explicit RecordingFactory(ObjectFactory& real) : real_(real) {}
    std::vector<std::string> writes;
    std::unique_ptr<FileSystemObject> CreateFileSystemObject(const std::string& progId) override {
        return real_.CreateFileSystemObject(progId);
    }
    std::unique_ptr<ShellObject> CreateShellObject(const std::string& progId) override;

private:
    ObjectFactory& real_;
};

// The real window over the real host layer in a temporary home, with a
// music folder and a card folder pinned as the removable drive E:.
class WindowFixture : public testing::Test {
protected:
    explicit WindowFixture(std::set<std::string> refused = {}, bool withCard = true);

    // Builds the window and runs its load handler.
    bool Load();
    void Store(int number, const std::string& text);
    std::filesystem::path ValueFile(int number) const;
    bool Stored(int number) const { return std::filesystem::exists(ValueFile(number)); }

    template <typename T>
    T& Control(const char* name) {
        auto* control = window->findChild<T*>(QLatin1String(name));
        if (!control) throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }
    QAction& Menu(const char* name) { return Control<QAction>(name); }
    QString Text(const char* label) { return Control<QLabel>(label).text(); }

    // Answers the next folder browser: selects `path` and presses OK, or Cancel when empty.
    void AnswerBrowser(const std::string& path);

    std::filesystem::path Music() const { return dir.Path() / "music"; }
    std::filesystem::path Card() const { return dir.Path() / "card"; }

    TempDir dir;
    TestHost host;
    RecordingFactory factory{*host.factory};
    RecordingDesktop desktop;
    RecordingPower power;
    RandomDraw random{[] { return std::int64_t{0}; }, 7};
    // The window's clock, in milliseconds; a test moves it on, or has every reading move it on by `tick`.
    std::int64_t now = 0;
    std::int64_t tick = 0;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> browserTitles;
    std::vector<std::string> browserStarts;
};

}  // namespace velbrook::test
