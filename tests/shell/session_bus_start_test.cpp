// The session bus asked for on a thread at the process's start, before the
// application exists, as qvpdf's main does. Each case runs in a process of
// its own (a death test's child): Qt's main thread and its bus are the
// process's.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "shell/session_bus_start.h"
#include "tests/support/process.h"

namespace {

std::string gBusMessages;

void RecordBusMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  gBusMessages += message.toStdString() + "\n";
}

enum class TBus {
  // A daemon runs at the address.
  Runs,
  // Nothing listens there: the connection fails at once.
  Absent,
  // A socket that takes the connection and never answers: the thread is
  // still waiting in libdbus, having asked Qt for its thread, when the
  // application is made.
  Silent,
};

// A listening socket that accepts nothing; closing it resets the
// connection waiting on it.
class TSilentBus {
 public:
  TSilentBus() {
    FPath = (std::filesystem::temp_directory_path() / ("qvpdf-silent-" + std::to_string(getpid())))
                .string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, FPath.c_str(), sizeof(address.sun_path) - 1);
    FSocket = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(FSocket, 4) != 0)
      Close();
  }
  ~TSilentBus() { Close(); }
  std::string Address() const { return FSocket >= 0 ? "unix:path=" + FPath : std::string(); }
  void Close() {
    if (FSocket < 0) return;
    close(FSocket);
    unlink(FPath.c_str());
    FSocket = -1;
  }

 private:
  std::string FPath;
  int FSocket = -1;
};

// The start, then the application on Qt's offscreen platform, as qvpdf's
// main makes them; exits with 0 when the application is Qt's main thread's
// and the bus is as expected (where a daemon runs: connected, the daemon
// answering, a name of ours taken), else with a code naming what failed.
[[noreturn]] void StartAsTheApplicationDoes(TBus bus) {
  qInstallMessageHandler(RecordBusMessage);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TSilentBus silent;
  if (bus == TBus::Silent) setenv("DBUS_SESSION_BUS_ADDRESS", silent.Address().c_str(), 1);
  int code = 0;
  {
    TqvSessionBusStart start;
    // qvpdf starts its other threads meanwhile: the bus's thread has asked
    // Qt for its thread before the application is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    static int argc = 1;
    static char name[] = "qvpdf";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    if (application.thread() != QThread::currentThread()) code |= 1;
    if (gBusMessages.find("main() thread") != std::string::npos) code |= 2;
    // The thread's attempt ends: its connection is reset.
    silent.Close();
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (connection.isConnected() != (bus == TBus::Runs)) code |= 4;
    if (bus == TBus::Runs) {
      QDBusConnectionInterface* daemon = connection.interface();
      if (!daemon || !daemon->isServiceRegistered("org.freedesktop.DBus")) code |= 8;
      if (!connection.registerService("org.qvpdf.SessionBusTest") ||
          !daemon->isServiceRegistered("org.qvpdf.SessionBusTest"))
        code |= 16;
    }
  }
  std::exit(code);
}

// A dbus-daemon of the test's own, at an address of its own. The death
// test's child runs the test's body again: it takes the parent's daemon,
// whose address the parent left in the environment.
class TPrivateBus {
 public:
  TPrivateBus() {
    if (const char* parents = std::getenv(kAddressVariable)) {
      FAddress = parents;
      return;
    }
    // Its output into a file: the daemon keeps what it was given open.
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() / ("qvpdf-bus-" + std::to_string(getpid()));
    const std::string file = TestProcess::Quote(output.string());
    TestProcess::Run("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >" +
                     file + " 2>/dev/null </dev/null");
    std::istringstream lines(TestProcess::ReadFile(output.string()));
    std::filesystem::remove(output);
    std::getline(lines, FAddress);
    lines >> FPid;
    if (FPid > 0 && !FAddress.empty()) setenv(kAddressVariable, FAddress.c_str(), 1);
  }
  ~TPrivateBus() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    unsetenv(kAddressVariable);
  }
  bool Running() const { return !FAddress.empty(); }
  const std::string& Address() const { return FAddress; }

 private:
  static constexpr const char* kAddressVariable = "QV_TEST_PRIVATE_BUS";
  std::string FAddress;
  pid_t FPid = 0;
};

// The variable set for a case, as it was afterwards.
class TBusAddress {
 public:
  explicit TBusAddress(const std::string& address) {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) FOld = old, FHad = true;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~TBusAddress() {
    if (FHad) {
      setenv("DBUS_SESSION_BUS_ADDRESS", FOld.c_str(), 1);
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }

 private:
  std::string FOld;
  bool FHad = false;
};

}  // namespace

TEST(SessionBusStart, TheApplicationFindsTheBusTheThreadConnected) {
  TPrivateBus daemon;
  if (!daemon.Running()) GTEST_SKIP() << "no dbus-daemon";
  TBusAddress address(daemon.Address());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartAsTheApplicationDoes(TBus::Runs), testing::ExitedWithCode(0), "");
}

TEST(SessionBusStart, TheApplicationStartsOnTheMainThreadWhateverTheBusDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    TBusAddress address("unix:path=/nonexistent/qvpdf-test-bus");
    EXPECT_EXIT(StartAsTheApplicationDoes(TBus::Absent), testing::ExitedWithCode(0), "");
  }
  EXPECT_EXIT(StartAsTheApplicationDoes(TBus::Silent), testing::ExitedWithCode(0), "");
}
