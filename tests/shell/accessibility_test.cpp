// The real binary under Xvfb, read as an assistive technology reads it: a
// session bus of the test's own, on it an accessibility bus's service (the
// test's, as at-spi's launcher would serve it) naming a second bus, where
// the application publishes its objects.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/shell/shell_test_support.h"
#include "tests/support/process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A process of the test's, ended by its own id.
class TA11yProcess {
 public:
  // The given variables go ahead of the inherited ones, so a lookup that stops at the first match
  // finds the test's value. The pointer arrays refer into the strings, so envp is filled only once
  // the list of variables is complete. A failed spawn leaves FPid at -1, which the other methods
  // take as no process.
  TA11yProcess(const std::vector<std::string>& arguments,
               const std::vector<std::string>& variables) {
    std::vector<std::string> all = variables;
    for (char** variable = environ; *variable; ++variable) all.push_back(*variable);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (std::string& variable : all) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&FPid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
  }
  // Asks the process to end, waits up to about 5 seconds (50 polls of 100 ms), then kills it.
  // waitpid gives 0 only while the child still runs. Once the child has been reaped it gives -1,
  // so the second check skips the kill.
  ~TA11yProcess() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(FPid, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(100ms);
    if (waitpid(FPid, nullptr, WNOHANG) == 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  // Asking also reaps a child that has ended; later calls then get -1 from waitpid and still
  // answer false.
  bool Running() const { return FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0; }

 private:
  pid_t FPid = -1;
};

// A dbus-daemon of the test's own; its address, or empty where none runs.
class TA11yDaemon {
 public:
  explicit TA11yDaemon(const fs::path& output) {
    // With --fork the command returns while the daemon goes on in the background, so its address
    // and process id are passed through a file.
    TestProcess::Run("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >" +
                     TestProcess::Quote(output.string()) + " 2>/dev/null </dev/null");
    // The address is on the first line and the process id follows. From an empty file the address
    // stays empty and FPid stays 0, so the destructor signals nothing.
    std::istringstream lines(TestProcess::ReadFile(output.string()));
    std::getline(lines, FAddress);
    lines >> FPid;
  }
  ~TA11yDaemon() {
    // The forked daemon is no child of the test, so it can be signalled but not waited for.
    if (FPid > 0) kill(FPid, SIGTERM);
  }
  const std::string& Address() const { return FAddress; }

 private:
  std::string FAddress;
  pid_t FPid = 0;
};

// org.a11y.Bus at /org/a11y/bus: GetAddress answers the accessibility bus.
class TA11yBusService : public QDBusVirtualObject {
 public:
  TA11yBusService(QDBusConnection connection, QString address)
      : FConnection(connection), FAddress(std::move(address)) {}
  QString introspect(const QString&) const override { return {}; }
  // Runs when the event loop delivers a call, so the test must keep processing events while a
  // client waits for the address. Other members are reported as not handled.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.member() != "GetAddress") return false;
    FConnection.send(message.createReply(FAddress));
    return true;
  }

 private:
  QDBusConnection FConnection;
  QString FAddress;
};

// Waits, serving the test's bus objects meanwhile.
bool ServeUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // Calls to the test's virtual object are answered from this event loop; sleeping alone would
    // leave the application without its reply.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  // One last look, so a condition that came true during the final sleep still counts.
  return condition();
}

// Reads the Name property of one accessible object. An error, a timeout after 2 seconds or an
// empty reply gives an empty string, which lets a polling caller simply try again.
QString AccessibleName(QDBusConnection& bus, const QString& service, const QString& path) {
  QDBusMessage get =
      QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
  get << QString("org.a11y.atspi.Accessible") << QString("Name");
  QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  // Properties.Get wraps its value in a D-Bus variant, which is unwrapped before the text is read.
  return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

}  // namespace

// Starts two buses, a display and the application in that order, as each needs the ones before it.
// It then polls the accessibility bus until the window's title shows the opened book. Locals are
// destroyed in reverse, so the application ends before its display and buses.
TEST(Accessibility, AnAssistiveTechnologyReadsTheWindowAndItsTitle) {
  for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon"})
    if (TestProcess::Run(std::string("command -v ") + tool).Status != 0)
      GTEST_SKIP() << tool << " not installed";
  EnsureApplication();
  TShellSandbox sandbox;
  TA11yDaemon session(sandbox.Root() / "session.txt"), accessibility(sandbox.Root() / "a11y.txt");
  ASSERT_FALSE(session.Address().empty());
  ASSERT_FALSE(accessibility.Address().empty());

  QDBusConnection sessionBus = QDBusConnection::connectToBus(
      QString::fromStdString(session.Address()), "qvpdf-test-session");
  ASSERT_TRUE(sessionBus.isConnected());
  TA11yBusService service(sessionBus, QString::fromStdString(accessibility.Address()));
  // The object is registered before the name is claimed, so a client that sees the name finds the
  // object there.
  ASSERT_TRUE(sessionBus.registerVirtualObject("/org/a11y/bus", &service));
  ASSERT_TRUE(sessionBus.registerService("org.a11y.Bus"));
  QDBusConnection a11yBus = QDBusConnection::connectToBus(
      QString::fromStdString(accessibility.Address()), "qvpdf-test-a11y");
  ASSERT_TRUE(a11yBus.isConnected());

  std::unique_ptr<TA11yProcess> server;
  std::string display;
  // Tries displays 200 to 259, passing over those with a lock file or socket. A server that fails
  // to start is dropped at the end of its round and the next number is tried.
  for (int n = 200; n < 260 && !server; ++n) {
    if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
        fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      continue;
    display = ":" + std::to_string(n);
    auto started =
        std::make_unique<TA11yProcess>(std::vector<std::string>{"Xvfb", display, "-screen", "0",
                                                                "1024x768x24", "-nolisten", "tcp"},
                                       std::vector<std::string>{});
    // Stops waiting as soon as the server exits, rather than using up the 10 seconds on a number
    // that will not work.
    const bool answers = ServeUntil(
        [&] {
          return !started->Running() ||
                 TestProcess::Run("DISPLAY=" + display + " xdotool getdisplaygeometry 2>/dev/null")
                         .Status == 0;
        },
        10s);
    // Running is asked again because the wait also ends when the server dies, and because a
    // different server could have answered on that display.
    if (answers && started->Running()) server = std::move(started);
  }
  ASSERT_TRUE(server) << "no display for Xvfb";

  const std::string file = sandbox.Write("book.pdf", MakePdf(2));
  TA11yProcess application(
      {QV_QVPDF_PATH, file},
      {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + sandbox.Config().string(),
       "DBUS_SESSION_BUS_ADDRESS=" + session.Address(),
       // As a screen reader's settings would: the bridge is on whatever the
       // desktop's status says (the test serves none).
       "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "ASAN_OPTIONS=detect_leaks=0"});

  // The application's root object on the accessibility bus, and its window.
  QString applicationName, windowName;
  // The result is not needed: on a timeout the expectations below show the names last read.
  ServeUntil(
      [&] {
        const QStringList names = a11yBus.interface()->registeredServiceNames().value();
        for (const QString& name : names) {
          // Names starting with a colon are the unique ones the bus gives each connection. The
          // test's own connection is skipped, leaving the other clients as candidates.
          if (!name.startsWith(':') || name == a11yBus.baseService()) continue;
          applicationName = AccessibleName(a11yBus, name, "/org/a11y/atspi/accessible/root");
          QDBusMessage child = a11yBus.call(
              QDBusMessage::createMethodCall(name, "/org/a11y/atspi/accessible/root",
                                             "org.a11y.atspi.Accessible", "GetChildAtIndex")
                  << 0,
              QDBus::Block, 2000);
          // The application may not have published its window yet; the next round asks again.
          if (child.arguments().isEmpty()) continue;
          // The child comes as a structure of bus name and object path, which must be read in that
          // order.
          const QDBusArgument reference = child.arguments().first().value<QDBusArgument>();
          QString owner;
          QDBusObjectPath path;
          reference.beginStructure();
          reference >> owner >> path;
          reference.endStructure();
          windowName = AccessibleName(a11yBus, name, path.path());
          // Returning at once keeps applicationName from the same connection as the window; a
          // further round of the loop would overwrite it.
          if (windowName == "QV PDF (book.pdf)") return true;
        }
        return false;
      },
      60s);
  EXPECT_EQ(applicationName, "qvpdf");
  EXPECT_EQ(windowName, "QV PDF (book.pdf)");
  sessionBus.unregisterService("org.a11y.Bus");
  // Qt keeps named connections until they are disconnected by name, so both are closed here.
  QDBusConnection::disconnectFromBus("qvpdf-test-session");
  QDBusConnection::disconnectFromBus("qvpdf-test-a11y");
}
