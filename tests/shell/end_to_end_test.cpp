// The real binary under Xvfb, driven by xdotool as a user would: start with
// a corpus file, page down, zoom in, find a word, copy it (read back with
// xclip), switch the language, close the file.
// Each step's screenshot is kept under the build's artifacts folder.
#include <gtest/gtest.h>
#include <QImage>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/shell/shell_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int ScreenWidth = 1400;
constexpr int ScreenHeight = 1500;

// A process this test started, ended by its own id.
class TChild {
 public:
  TChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable; ++variable) variables.push_back(*variable);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&FPid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
  }
  ~TChild() { Stop(); }
  pid_t Pid() const { return FPid; }
  bool Running() {
    if (FPid <= 0) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      return false;
    }
    return true;
  }
  void Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    for (int i = 0; i < 50 && Running(); ++i) std::this_thread::sleep_for(100ms);
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
  }

 private:
  pid_t FPid = -1;
};

bool Installed(const char* tool) {
  return TestProcess::Run(std::string("command -v ") + tool).Status == 0;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(200ms);
  }
  return condition();
}

// The page at the middle of the screen: from the middle point out to the
// document area's colour on each side, without the selected page's frame.
QRect FindPage(const QImage& shot) {
  auto gray = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
  int row = shot.height() / 2, column = shot.width() / 2;
  // The document area's colour, beside the pages at the left (right of the
  // navigation pane's strip of buttons).
  int background = gray(60, row);
  auto isBackground = [&](int value) { return std::abs(value - background) <= 6; };
  if (isBackground(gray(column, row))) row += 100;
  // Background only where eight pixels in a row have its colour: text does not.
  auto backgroundRun = [&](int x, int y, int dx, int dy) {
    for (int i = 0; i < 8; ++i, x += dx, y += dy) {
      if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) return true;
      if (!isBackground(gray(x, y))) return false;
    }
    return true;
  };
  int left = column, right = column, top = row, bottom = row;
  while (left > 0 && !backgroundRun(left - 1, row, -1, 0)) --left;
  while (right + 1 < shot.width() && !backgroundRun(right + 1, row, 1, 0)) ++right;
  while (top > 150 && !backgroundRun(column, top - 1, 0, -1)) --top;
  while (bottom + 1 < shot.height() && !backgroundRun(column, bottom + 1, 0, 1)) ++bottom;
  QRect page(QPoint(left, top), QPoint(right, bottom));
  // Frame lines are darker than the page's white margin.
  auto lineMean = [&](bool vertical, int at) {
    long sum = 0, count = 0;
    for (int i = vertical ? page.top() : page.left();
         i <= (vertical ? page.bottom() : page.right()); i += 7, ++count)
      sum += vertical ? gray(at, i) : gray(i, at);
    return count ? sum / count : 0;
  };
  for (int i = 0; i < 3 && page.width() > 10 && lineMean(true, page.left()) < 200; ++i)
    page.setLeft(page.left() + 1);
  for (int i = 0; i < 3 && page.width() > 10 && lineMean(true, page.right()) < 200; ++i)
    page.setRight(page.right() - 1);
  for (int i = 0; i < 3 && page.height() > 10 && lineMean(false, page.top()) < 200; ++i)
    page.setTop(page.top() + 1);
  for (int i = 0; i < 3 && page.height() > 10 && lineMean(false, page.bottom()) < 200; ++i)
    page.setBottom(page.bottom() - 1);
  return page.width() > 10 && page.height() > 10 ? page : QRect();
}

RenderAgreement::TGrayImage ToGray(const QImage& image) {
  RenderAgreement::TGrayImage gray;
  gray.Width = image.width();
  gray.Height = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) gray.Pixels.push_back(qGray(image.pixel(x, y)));
  return gray;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_REQUIRE_CORPUS();
    for (const char* tool : {"Xvfb", "xdotool", "import", "xclip"})
      if (!Installed(tool)) GTEST_SKIP() << tool << " not installed";
    EnsureApplication();
    Artifacts = fs::path(QV_ARTIFACTS_DIR) / "shell-end-to-end";
    fs::remove_all(Artifacts);
    fs::create_directories(Artifacts);
    // Two runs at once may pick one free number: the one whose server does
    // not start (the other holds the display) tries the next.
    for (int n = 140; n < 200 && !Server; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      Display = ":" + std::to_string(n);
      auto server = std::make_unique<TChild>(
          std::vector<std::string>{
              "Xvfb", Display, "-screen", "0",
              std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24", "-nolisten",
              "tcp"},
          std::vector<std::string>{});
      const bool answers = WaitFor(
          [&] { return !server->Running() || X("xdotool getdisplaygeometry").Status == 0; }, 10s);
      std::this_thread::sleep_for(200ms);
      if (answers && server->Running()) Server = std::move(server);
    }
    ASSERT_TRUE(Server) << "no display for Xvfb";
  }

  TestProcess::TResult X(const std::string& command) {
    return TestProcess::Run("DISPLAY=" + Display + " " + command + " 2>/dev/null");
  }
  std::string WindowName() {
    std::string name = X("xdotool getwindowname " + Window).Out;
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }
  void Key(const std::string& key) {
    X("xdotool key " + key);
    std::this_thread::sleep_for(300ms);
  }
  void Click(int x, int y) {
    X("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    std::this_thread::sleep_for(400ms);
  }
  QImage Shot(const std::string& name) {
    std::string file = (Artifacts / (name + ".png")).string();
    X("import -window root " + TestProcess::Quote(file));
    return QImage(QString::fromStdString(file));
  }
  // The page drawn by qvpdf-tool at the window's scale (100 %: 96 dpi).
  RenderAgreement::TGrayImage Reference(const std::string& file, int page, double dpi) {
    return RenderAgreement::RenderWithTool(QV_TOOL_PATH, file, page, dpi, Artifacts.string());
  }
  // Waits until the shown page agrees with the reference; the last measure.
  double WaitForPage(const std::string& name, const RenderAgreement::TGrayImage& reference) {
    double measure = 1000;
    WaitFor(
        [&] {
          QImage shot = Shot(name);
          QRect page = FindPage(shot);
          if (page.isEmpty()) return false;
          measure = RenderAgreement::BlockDifference(ToGray(shot.copy(page)), reference);
          return measure <= RenderAgreement::Tolerance;
        },
        60s);
    return measure;
  }

  fs::path Artifacts;
  std::string Display;
  std::string Window;
  std::unique_ptr<TChild> Server;
};

TEST_F(EndToEnd, OpenPageZoomFindCopyLanguageClose) {
  std::string file = TestCorpus::Root() + "/pdfjs/tracemonkey.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "tracemonkey.pdf not in the corpus";
  TShellSandbox sandbox;
  // No session bus: without one, libdbus starts one through the new X
  // server for the accessibility bridge, and one start in a dozen or so
  // never answered, leaving the window unbuilt (the bridge's first use waits
  // for the bus). The bridge gives up at once on a bus that is not there.
  TChild application(
      {QV_QVPDF_PATH, file},
      {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + sandbox.Config().string(),
       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (sandbox.Root() / "no-bus").string(),
       "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(WaitFor(
      [&] {
        Window = X("xdotool search --onlyvisible --pid " + std::to_string(application.Pid())).Out;
        Window = Window.substr(0, Window.find('\n'));
        return !Window.empty();
      },
      60s));
  ASSERT_TRUE(WaitFor([&] { return WindowName() == "QV PDF (tracemonkey.pdf)"; }, 60s))
      << WindowName();

  // Without a window manager the window is active once clicked (here on the
  // status bar's page label).
  Click(20, ScreenHeight - 10);
  // The first page, as qvpdf-tool draws it at 96 dpi.
  EXPECT_LE(WaitForPage("01-open", Reference(file, 1, 96)), RenderAgreement::Tolerance);

  // Page Down moves the view on.
  QImage opened = Shot("01-open");
  Key("Next");
  EXPECT_TRUE(WaitFor([&] { return Shot("02-page-down") != opened; }, 10s));

  // Zoom in: 110 %.
  QRect before = FindPage(Shot("02-page-down"));
  Key("ctrl+equal");
  EXPECT_TRUE(WaitFor(
      [&] {
        QRect after = FindPage(Shot("03-zoom-in"));
        return std::abs(after.width() - before.width() * 1.1) <= 3;
      },
      20s))
      << FindPage(Shot("03-zoom-in")).width() << " against " << before.width();

  // Find a word: Ctrl+F, the word, Enter; the match (whole words) becomes
  // the selection.
  QImage zoomed = Shot("03-zoom-in");
  Key("ctrl+f");
  X("xdotool type --delay 50 speculates");
  Key("Return");
  EXPECT_TRUE(WaitFor([&] { return Shot("04-find") != zoomed; }, 10s));
  // Esc hides the panel and gives the page area the keys; Ctrl+C copies the
  // selection, which the clipboard then holds.
  Key("Escape");
  Key("ctrl+c");
  std::string clipboard;
  EXPECT_TRUE(WaitFor(
      [&] {
        clipboard = X("xclip -o -selection clipboard").Out;
        return QString::fromStdString(clipboard).trimmed() == "speculates";
      },
      10s))
      << clipboard;
  Shot("05-copied");

  // The language: File, Settings, the list's last entry.
  Key("alt+f");
  Shot("06-backstage");
  Click(110, 292);  // the Settings sheet
  Shot("07-settings");
  Click(330, 92);  // the language list
  Key("End");
  Key("Return");
  // The title in the new language still names the file.
  EXPECT_TRUE(WaitFor([&] { return WindowName() == "ПДФ ПРЕГЛЕДАЧ (tracemonkey.pdf)"; }, 10s))
      << WindowName();
  Shot("08-language");
  // Back to the document: the status bar speaks the new language too.
  Key("Escape");
  Shot("09-document-in-serbian");

  // Close the document from the backstage view.
  Key("alt+f");
  Click(110, 82);
  EXPECT_TRUE(WaitFor([&] { return WindowName() == "QV PDF"; }, 10s)) << WindowName();
  Shot("10-closed");
  EXPECT_TRUE(application.Running());
}

// A file whose name is not UTF-8 (a Latin-1 "caf\xe9.pdf", as old archives
// hold them) opens from the command line: its name's bytes reach the reader.
TEST_F(EndToEnd, AFileNamedInLatin1OpensFromTheCommandLine) {
  std::string source = TestCorpus::Root() + "/pdfjs/tracemonkey.pdf";
  if (!fs::exists(source)) GTEST_SKIP() << "tracemonkey.pdf not in the corpus";
  TShellSandbox sandbox;
  std::string file = (sandbox.Root() / "caf\xe9.pdf").string();
  fs::copy_file(source, file);
  TChild application(
      {QV_QVPDF_PATH, file},
      {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + sandbox.Config().string(),
       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (sandbox.Root() / "no-bus").string(),
       "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_LE(WaitForPage("13-latin1-name", Reference(file, 1, 96)), RenderAgreement::Tolerance);
  EXPECT_TRUE(application.Running());
}

// Started without a file, the window takes the keys at once, as one started
// with a file does (without a window manager nothing else gives them): Alt+F
// shows the File view, whose command strip covers the document area's left.
TEST_F(EndToEnd, TheKeysWorkAtOnceAfterAStartWithoutAFile) {
  TShellSandbox sandbox;
  TChild application(
      {QV_QVPDF_PATH},
      {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + sandbox.Config().string(),
       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (sandbox.Root() / "no-bus").string(),
       "ASAN_OPTIONS=detect_leaks=0"});
  // A point at the left of the document area: its gray, or the File view's
  // orange strip.
  auto pointAt = [&](const std::string& name) { return Shot(name).pixel(120, ScreenHeight / 2); };
  auto isGray = [](QRgb pixel) {
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) > 100 &&
           qRed(pixel) < 200;
  };
  auto isOrange = [](QRgb pixel) {
    return qRed(pixel) > 180 && qGreen(pixel) < 120 && qBlue(pixel) < 100;
  };
  ASSERT_TRUE(WaitFor([&] { return isGray(pointAt("11-started")); }, 60s));
  Key("alt+f");
  EXPECT_TRUE(WaitFor([&] { return isOrange(pointAt("12-file-view")); }, 10s));
  EXPECT_TRUE(application.Running());
}

}  // namespace
