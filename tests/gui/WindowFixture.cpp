/*
 * Sets up the surroundings of the window tests and builds the window over them. The constructor
 * makes the folders and describes the card to the host, Store seeds values on disk, and Load hands
 * the window the host's objects with the shell wrapped, so that registry writes are both noted and
 * passed on.
 */
#include "gui/WindowFixture.h"

#include <QLabel>

namespace velbrook::test {

namespace fs = std::filesystem;

namespace {

std::string Folders(const TempDir& dir, bool withCard) {
    fs::create_directories(dir.Path() / "music");
    fs::create_directories(dir.Path() / "card");
    return withCard ? "E: " + (dir / "card") + " removable-folder\n" : "";
}

class RecordingShell : public ShellObject {
public:
    // The list belongs to the factory, which must outlive this shell; the fixture declares the
    // window after the factory, so the window is destroyed first.
    RecordingShell(std::unique_ptr<ShellObject> real, std::vector<std::string>& writes)
        : real_(std::move(real)), writes_(writes) {}
    std::string regread(const std::string& name) override { return real_->regread(name); }
    void regwrite(const std::string& name, const std::string& text) override {
        writes_.push_back(name);
        real_->regwrite(name, text);
    }
    std::string specialfolders(std::int16_t folder) override { return real_->specialfolders(folder); }
    std::unique_ptr<Shortcut> CreateShortcut(const std::string& path) override { return real_->CreateShortcut(path); }

private:
    std::unique_ptr<ShellObject> real_;
    std::vector<std::string>& writes_;
};

}  // namespace

std::unique_ptr<ShellObject> RecordingFactory::CreateShellObject(const std::string& progId) {
    auto real = real_.CreateShellObject(progId);
    if (!real) return nullptr;
    return std::make_unique<RecordingShell>(std::move(real), writes);
}

// The folders can be made here because dir is declared before host and so already exists.
WindowFixture::WindowFixture(std::set<std::string> refused, bool withCard)
    : host(Folders(dir, withCard), std::move(refused)) {}

bool WindowFixture::Load() {
    // The clock adds tick before it answers: from 0 with a tick of 5 the readings are 5, 10, 15.
    window = std::make_unique<MainWindow>(MainWindowServices{
        {*host.api, factory, power, desktop, nullptr, host.drives.get()}, random, [this] { return now += tick; }});
    return window->Load();
}

fs::path WindowFixture::ValueFile(int number) const {
    return fs::path(host.ConfigHome()) / "velbrook/registry/HKCU/Software/Velbrook" / std::to_string(number);
}

void WindowFixture::Store(int number, const std::string& text) { WriteText(ValueFile(number), text); }

void WindowFixture::AnswerBrowser(const std::string& path) {
    // The timer fires in the browser's own event loop, so call this before opening the browser;
    // path is copied because it is used after the return.
    QTimer::singleShot(0, [this, path] {
        auto* dialog = dynamic_cast<FolderBrowserDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        browserTitles.push_back(dialog->findChild<QLabel*>()->text().toStdString());
        browserStarts.push_back(dialog->ChosenPath());
        if (path.empty()) return dialog->reject();
        dialog->Select(path);
        dialog->accept();
    });
}

}  // namespace velbrook::test
