// The real binary under Xvfb, driven by xdotool as a user would: start with
// a corpus file, page down, zoom in, switch the language, close the file.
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

// The page: the white rectangle on the document area's gray, found along the
// middle row and column of the area below the ribbon.
QRect FindPage(const QImage& shot) {
  auto gray = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
  int row = shot.height() / 2, column = shot.width() / 2;
  auto isBackground = [](int value) { return value >= 0xE0 && value <= 0xEA; };
  int left = -1, right = -1, top = -1, bottom = -1;
  for (int x = 1; x < shot.width(); ++x) {
    if (isBackground(gray(x - 1, row)) && !isBackground(gray(x, row))) {
      left = x;
      break;
    }
  }
  for (int x = shot.width() - 30; x > 0; --x) {
    // Skip the page's shadow on the right.
    if (!isBackground(gray(x, row)) && gray(x, row) > 0xF0) {
      right = x;
      break;
    }
  }
  for (int y = 200; y < shot.height(); ++y) {
    if (isBackground(gray(column, y - 1)) && !isBackground(gray(column, y))) {
      top = y;
      break;
    }
  }
  for (int y = shot.height() - 40; y > top && top >= 0; --y) {
    if (gray(column, y) > 0xF0 && !isBackground(gray(column, y))) {
      bottom = y;
      break;
    }
  }
  if (left < 0 || right < left || top < 0 || bottom < top) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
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
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!Installed(tool)) GTEST_SKIP() << tool << " not installed";
    EnsureApplication();
    Artifacts = fs::path(QV_ARTIFACTS_DIR) / "shell-end-to-end";
    fs::remove_all(Artifacts);
    fs::create_directories(Artifacts);
    for (int n = 140; n < 200; ++n) {
      if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
          !fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        Display = ":" + std::to_string(n);
        break;
      }
    }
    ASSERT_FALSE(Display.empty());
    Server =
        std::make_unique<TChild>(std::vector<std::string>{"Xvfb", Display, "-screen", "0",
                                                          std::to_string(ScreenWidth) + "x" +
                                                              std::to_string(ScreenHeight) + "x24",
                                                          "-nolisten", "tcp"},
                                 std::vector<std::string>{});
    ASSERT_TRUE(WaitFor([&] { return X("xdotool getdisplaygeometry").Status == 0; }, 10s));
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
    std::string prefix = (Artifacts / ("reference-" + std::to_string(page) + "-")).string();
    TestProcess::Run(std::string(QV_TOOL_PATH) + " render " + TestProcess::Quote(file) +
                     " --page " + std::to_string(page) + " --dpi " + std::to_string(dpi) +
                     " --format ppm --out " + TestProcess::Quote(prefix));
    return RenderAgreement::ReadPnm(prefix + std::to_string(page) + ".ppm");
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

TEST_F(EndToEnd, OpenPageZoomLanguageClose) {
  std::string file = TestCorpus::Root() + "/pdfjs/tracemonkey.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "tracemonkey.pdf not in the corpus";
  TShellSandbox sandbox;
  TChild application({QV_QVPDF_PATH, file}, {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb",
                                             "XDG_CONFIG_HOME=" + sandbox.Config().string(),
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

  // Without a window manager the window is active once clicked.
  Click(ScreenWidth / 2, ScreenHeight / 2);
  // The first page, as qvpdf-tool draws it at 96 dpi.
  EXPECT_LE(WaitForPage("01-open", Reference(file, 1, 96)), RenderAgreement::Tolerance);

  // Page Down shows the next page whole.
  Key("Next");
  EXPECT_LE(WaitForPage("02-page-down", Reference(file, 2, 96)), RenderAgreement::Tolerance);

  // Zoom in: 110 %.
  QRect before = FindPage(Shot("02-page-down"));
  Key("ctrl+equal");
  EXPECT_LE(WaitForPage("03-zoom-in", Reference(file, 2, 96 * 1.1)), RenderAgreement::Tolerance);
  QRect after = FindPage(Shot("03-zoom-in"));
  EXPECT_NEAR(after.width(), before.width() * 1.1, 3);

  // The language: File, Settings, the list's last entry.
  Key("alt+f");
  Shot("04-backstage");
  Click(110, 292);  // the Settings sheet
  Shot("05-settings");
  Click(330, 92);  // the language list
  Key("End");
  Key("Return");
  EXPECT_TRUE(WaitFor([&] { return WindowName() == "ПДФ ПРЕГЛЕДАЧ"; }, 10s)) << WindowName();
  Shot("06-language");

  // Close the document from the backstage view.
  Click(110, 82);
  EXPECT_TRUE(WaitFor([&] { return WindowName() == "QV PDF"; }, 10s)) << WindowName();
  Shot("07-closed");
  EXPECT_TRUE(application.Running());
}

}  // namespace
