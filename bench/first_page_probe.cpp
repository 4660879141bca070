// first_page_probe TIMEOUT COMMAND...: starts COMMAND on $DISPLAY and prints
// the seconds until the screen shows a page (below the first 200 rows, a
// white area with dark marks: what bench/first_page_on_screen looks for),
// or "nan" after TIMEOUT seconds; then ends COMMAND. The screen is read
// through shared memory (a grab with xwd took 100 to 200 ms on a loaded
// machine, as long as the start it measured) each time the X server reports
// a drawing through its DAMAGE extension. Read every millisecond instead,
// the probe took half a processor of the three the program measured ran
// on, and the X server as much again copying the screen for it; where the
// extension is missing (or POLL is set in the environment) it still does.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kTop = 200;
constexpr int kBottomMargin = 40;

// The DAMAGE extension through libXdamage, opened at run time (its headers
// are not needed): one report each time something is drawn after the
// damage was taken away.
class TDamage {
 public:
  bool Start(Display* display, Window root) {
    void* library = dlopen("libXdamage.so.1", RTLD_NOW);
    if (!library) return false;
    using TQueryExtension = int (*)(Display*, int*, int*);
    using TCreate = XID (*)(Display*, Drawable, int);
    auto query = reinterpret_cast<TQueryExtension>(dlsym(library, "XDamageQueryExtension"));
    auto create = reinterpret_cast<TCreate>(dlsym(library, "XDamageCreate"));
    FSubtract = reinterpret_cast<TSubtract>(dlsym(library, "XDamageSubtract"));
    int errorBase = 0;
    if (!query || !create || !FSubtract || !query(display, &FEventBase, &errorBase)) return false;
    FDisplay = display;
    // XDamageReportNonEmpty: one report until the damage is taken away.
    FDamage = create(display, root, 3);
    XSync(display, False);
    return FDamage != 0;
  }
  // Whether something was drawn, waiting up to the milliseconds given; the
  // damage is taken away, so that whatever is drawn after it reports again.
  bool Wait(int milliseconds) {
    if (!Drawn()) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(ConnectionNumber(FDisplay), &set);
      timeval wait{0, milliseconds * 1000};
      select(ConnectionNumber(FDisplay) + 1, &set, nullptr, nullptr, &wait);
      if (!Drawn()) return false;
    }
    // XDamageNotify is the extension's first event.
    FSubtract(FDisplay, FDamage, 0, 0);
    return true;
  }

 private:
  using TSubtract = void (*)(Display*, XID, XID, XID);

  bool Drawn() {
    bool drawn = false;
    while (XPending(FDisplay)) {
      XEvent event;
      XNextEvent(FDisplay, &event);
      drawn |= event.type == FEventBase;
    }
    return drawn;
  }

  Display* FDisplay = nullptr;
  TSubtract FSubtract = nullptr;
  XID FDamage = 0;
  int FEventBase = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The rule of bench/first_page_on_screen: gray levels (the mean of red,
// green and blue) above 250 on more than 100000 pixels, and more than 20
// marks: pixels below 100 with white two pixels to the left and to the
// right, as in the strokes of text ("Page 1" alone makes some 40). The
// frame of a page not drawn yet (white inside, a dark line on its edges)
// has none, though it has a thousand dark pixels.
// Written so that the compiler vectorises it, the whites counted before any
// mark: a check took 5 to 13 ms, on the processors of the program measured.
bool PageShown(const XImage* image) {
  const int width = image->width, last = image->height - kBottomMargin;
  auto row = [image](int y) {
    return reinterpret_cast<const unsigned char*>(image->data) +
           static_cast<long>(y) * image->bytes_per_line;
  };
  // On the sums of the three: a mean above 250 is a sum of 753 or more, a
  // mean below 100 a sum below 300.
  long white = 0;
  for (int y = kTop; y < last; ++y) {
    const unsigned char* pixels = row(y);
    unsigned count = 0;
    for (int x = 0; x < width; ++x)
      count += pixels[4 * x] + pixels[4 * x + 1] + pixels[4 * x + 2] >= 753;
    white += count;
  }
  if (white <= 100000) return false;
  std::vector<unsigned char> isWhite(width), isDark(width);
  long marks = 0;
  for (int y = kTop; y < last && marks <= 20; ++y) {
    const unsigned char* pixels = row(y);
    for (int x = 0; x < width; ++x) {
      const unsigned sum = pixels[4 * x] + pixels[4 * x + 1] + pixels[4 * x + 2];
      isWhite[x] = sum >= 753;
      isDark[x] = sum < 300;
    }
    unsigned count = 0;
    for (int x = 2; x + 2 < width; ++x) count += isDark[x] & isWhite[x - 2] & isWhite[x + 2];
    marks += count;
  }
  return marks > 20;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_page_probe TIMEOUT COMMAND...\n");
    return 2;
  }
  const double timeout = std::atof(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "first_page_probe: no display with shared memory images\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  XShmSegmentInfo segment{};
  XImage* image =
      XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                      ZPixmap, nullptr, &segment, width, height);
  if (!image || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "first_page_probe: a 32-bit screen is needed\n");
    return 2;
  }
  segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  // Removed now: the segment goes when both sides detach, whatever happens.
  shmctl(segment.shmid, IPC_RMID, nullptr);

  TDamage damage;
  const bool damaged = !std::getenv("POLL") && damage.Start(display, RootWindow(display, screen));

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double shown = -1;
  bool ended = false;
  while (Seconds(start) < timeout) {
    // Read after each drawing (looking every 5 ms whether the program
    // ended), or every millisecond.
    if (!damaged || damage.Wait(5)) {
      XShmGetImage(display, RootWindow(display, screen), image, 0, 0, AllPlanes);
      if (PageShown(image)) {
        shown = Seconds(start);
        break;
      }
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      ended = true;
      break;
    }
    if (!damaged) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (shown >= 0)
    std::printf("%.4f\n", shown);
  else
    std::printf("nan\n");
  std::fflush(stdout);
  if (!ended) {
    kill(child, SIGTERM);
    const auto asked = std::chrono::steady_clock::now();
    while (waitpid(child, nullptr, WNOHANG) != child) {
      if (Seconds(asked) > 5) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  XShmDetach(display, &segment);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
