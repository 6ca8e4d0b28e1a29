/*
 * Checks that the power calls reach logind as the right D-Bus requests without putting the
 * computer to sleep. A private bus and a mock logind are started at the first use and shared by
 * both tests, which then search the mock's log for the calls. If the mock does not appear, the
 * tests skip with the reason. The variable that names the private bus must be set before this
 * process first asks Qt for the system bus, because Qt keeps that connection.
 */
#include "platform/linux/LogindPowerActions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

// A private bus with python-dbusmock's logind template on it, standing in for
// the system bus; the mock's log records every method call.
class PrivateLogind {
public:
    // Nothing is thrown when a step fails: ready_ stays false and reason_ says why, for the tests
    // to skip with.
    PrivateLogind() {
        if (!fs::exists("/usr/bin/dbus-daemon")) {
            reason_ = "dbus-daemon is not installed";
            return;
        }
        const std::string config = dir_ / "bus.conf";
        // The open policy lets the mock own logind's name on this bus. The stream is a temporary,
        // closed at the end of the statement, so the file is complete before the daemon reads it.
        std::ofstream(config) << "<busconfig><type>system</type><listen>unix:path=" << (dir_ / "bus")
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                              << "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                              << "<allow own=\"*\"/></policy></busconfig>\n";
        address_ = "unix:path=" + (dir_ / "bus");
        // --nofork keeps the daemon in the spawned process, so bus_ is the process to stop later.
        bus_ = Spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config});
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        // The mock can connect only once the socket is there. A timeout is not looked at here,
        // since the second wait then fails too.
        WaitFor([&] { return fs::exists(dir_ / "bus"); });
        mock_ = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind", "-l", Log()});
        ready_ = WaitFor([] {
            auto bus = QDBusConnection::systemBus();
            return bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        });
        if (!ready_) reason_ = "the logind mock did not appear (is python3-dbusmock installed?)";
    }
    // The mock goes first, while its bus still runs. The test for a positive number matters: -1
    // marks a process that was not started, and kill with -1 would signal every process the user
    // may signal.
    ~PrivateLogind() {
        for (const pid_t pid : {mock_, bus_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }
    std::string Log() const { return dir_ / "logind.log"; }
    // Reads the log again on each call, because the mock adds to it between calls. A log that is
    // not there yet gives an empty text.
    std::string Calls() const {
        std::ifstream in(Log());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static pid_t Spawn(std::vector<std::string> args) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // execv wants writable, null-terminated strings and a null pointer after the last one,
            // so argv points into the child's own copy of args. _exit ends a child whose program
            // could not be started, without running the test program's exit handlers.
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        // Polls every 50 ms for up to 15 seconds, on a clock that changes to the system time do
        // not move.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            QThread::msleep(50);
        }
        return false;
    }

    test::TempDir dir_;
    std::string address_;
    std::string reason_;
    pid_t bus_ = -1;
    pid_t mock_ = -1;
    bool ready_ = false;
};

PrivateLogind& Logind() {
    // Built at the first call, when main has already made the Qt application, and destroyed at
    // exit, which stops both processes.
    static PrivateLogind logind;
    return logind;
}

TEST(LogindPowerActionsTest, StandByAsksLogindToSuspendWithoutInteraction) {
    if (!Logind().Ready()) GTEST_SKIP() << Logind().Reason();
    LogindPowerActions power;
    power.Suspend();
    // The argument is logind's interactive flag; False means that it must not ask the user for
    // authorization.
    EXPECT_NE(Logind().Calls().find("Suspend False"), std::string::npos) << Logind().Calls();
    // Both tests share one log, so this holds because the power-off test comes later.
    EXPECT_EQ(Logind().Calls().find("PowerOff"), std::string::npos);
}

TEST(LogindPowerActionsTest, PowerOffAsksLogindToPowerOffWithoutInteraction) {
    if (!Logind().Ready()) GTEST_SKIP() << Logind().Reason();
    LogindPowerActions power;
    power.PowerOff();
    EXPECT_NE(Logind().Calls().find("PowerOff False"), std::string::npos) << Logind().Calls();
}

}  // namespace
}  // namespace velbrook

int main(int argc, char** argv) {
    // Has to exist before the tests use Qt's D-Bus classes and to outlive them, hence a main of
    // its own.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
