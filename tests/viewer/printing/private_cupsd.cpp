/*
 * Runs a private cupsd for the printing tests and points libcups at its socket. The constructor
 * calls Start, which lays out a temporary folder, writes the configuration and a backend script,
 * spawns the scheduler and polls until its queue is listed. A printed job passes through that
 * backend into out/job.pdf, which WaitForJobs looks for. FPid and FFolder record what the
 * destructor has to stop and remove. The libcups server setting belongs to the calling thread, so
 * create, use and destroy the object on one thread.
 */
#include "tests/viewer/printing/private_cupsd.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";

// The temporary stream closes at the end of its statement, so the text is on file before chmod,
// which sets the exact mode whatever the umask.
void WriteText(const std::string& fileName, const std::string& text, mode_t mode = 0644) {
  std::ofstream(fileName, std::ios::binary) << text;
  ::chmod(fileName.c_str(), mode);
}

}  // namespace

TPrivateCupsd::TPrivateCupsd() {
  FStarted = Start();
  // Start can fail with the process still running, when it never answered. It is reaped here, and
  // FPid reset so that the destructor does not signal a pid the system may have reused.
  if (!FStarted && FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
}

TPrivateCupsd::~TPrivateCupsd() {
  cupsSetServer(nullptr);
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
  // Empty when Start returned before making the folder. Removal follows waitpid, so the scheduler
  // no longer writes there.
  if (!FFolder.empty()) {
    std::error_code error;
    std::filesystem::remove_all(FFolder, error);
  }
}

bool TPrivateCupsd::Start() {
  if (::access(kCupsd, X_OK) != 0) {
    FError = "cupsd is not installed (scripts/setup installs cups-daemon)";
    return false;
  }
  // Short and outside the tests' private folder: the socket path is limited,
  // and the scheduler's jobs run as its own user, who must reach the device.
  char folder[] = "/tmp/qvcups-XXXXXX";
  if (!::mkdtemp(folder)) {
    FError = "no temporary folder";
    return false;
  }
  // Kept at once, so that every later failure return still leaves the destructor a folder to
  // remove.
  FFolder = folder;
  ::chmod(folder, 0755);
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin", "bin/backend"})
    std::filesystem::create_directories(FFolder + "/" + sub);
  ::chmod((FFolder + "/out").c_str(), 0777);
  ::chmod((FFolder + "/tmp").c_str(), 0777);
  // ServerBin points into this folder so that the scheduler finds the qvfile backend; the links
  // keep the installed helper programs reachable beside it.
  for (const char* sub : {"filter", "daemon", "notifier"}) {
    std::error_code error;
    std::filesystem::create_directory_symlink(std::string("/usr/lib/cups/") + sub,
                                              FFolder + "/bin/" + sub, error);
  }
  // The device: every job's data into the file its URI names.
  WriteText(FFolder + "/bin/backend/qvfile",
            "#!/bin/sh\n"
            "[ $# -eq 0 ] && { echo 'file qvfile \"Unknown\" \"Job to a file\"'; exit 0; }\n"
            "out=\"${DEVICE_URI#qvfile:}\"\n"
            "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
            "chmod 644 \"$out.part\"; mv \"$out.part\" \"$out\"\n",
            0755);
  WriteText(FFolder + "/cups-files.conf",
            "ServerRoot " + FFolder + "\nServerBin " + FFolder + "/bin\nRequestRoot " + FFolder +
                "/spool\nTempDir " + FFolder + "/tmp\nCacheDir " + FFolder + "/cache\nStateDir " +
                FFolder + "/state\nAccessLog " + FFolder + "/log/access_log\nErrorLog " + FFolder +
                "/log/error_log\nPageLog " + FFolder + "/log/page_log\n");
  WriteText(FFolder + "/cupsd.conf", "Listen " + FFolder +
                                         "/cups.sock\nBrowsing No\nDefaultPaperSize A4\n"
                                         "<Location />\nOrder allow,deny\nAllow all\n"
                                         "</Location>\n");
  // The URI scheme selects the backend of the same name, and the script strips it:
  // qvfile:/tmp/qvcups-ab12cd/out/job.pdf becomes /tmp/qvcups-ab12cd/out/job.pdf.
  WriteText(FFolder + "/printers.conf",
            "<DefaultPrinter " + FQueue + ">\nInfo Test queue\nDeviceURI qvfile:" + FFolder +
                "/out/job.pdf\nState Idle\nAccepting Yes\nOption media iso_a4_210x297mm\n"
                "</DefaultPrinter>\n",
            0600);

  std::string config = FFolder + "/cupsd.conf", files = FFolder + "/cups-files.conf";
  // With -f cupsd stays in the foreground, so FPid remains the scheduler's own pid for kill and
  // waitpid.
  const char* argv[] = {kCupsd, "-f", "-c", config.c_str(), "-s", files.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string log = FFolder + "/log/stdout";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open, so that stderr joins the log quoted in FError.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int spawned = posix_spawn(&FPid, kCupsd, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    FPid = -1;
    FError = "cupsd did not start";
    return false;
  }
  std::string socket = FFolder + "/cups.sock";
  cupsSetServer(socket.c_str());
  // Up to 100 rounds with 100 ms pauses, about ten seconds plus the time of the requests.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (::waitpid(FPid, &status, WNOHANG) == FPid) {
      // waitpid has already reaped the process, so the constructor must find nothing to kill.
      FPid = -1;
      std::ifstream in(log);
      FError = "cupsd stopped: " + std::string(std::istreambuf_iterator<char>(in), {});
      return false;
    }
    // The socket can exist before requests are served, so success also needs a listed destination.
    if (::access(socket.c_str(), F_OK) == 0) {
      cups_dest_t* dests = nullptr;
      int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
      cupsFreeDests(count, dests);
      if (count > 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  FError = "cupsd did not answer";
  return false;
}

bool TPrivateCupsd::WaitForJobs(int seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    cups_job_t* jobs = nullptr;
    // A failed request returns -1, which counts as not done and is tried again.
    int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, FQueue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(active, jobs);
    // The backend renames its finished .part file to this name, so a readable file is a complete
    // one.
    if (active == 0 && ::access(OutputFile().c_str(), R_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TNoCupsServer::TNoCupsServer() {
  cupsSetServer("/nonexistent/qvpdf-no-cups.sock");
}
// Returns to the default server, not to one set before this object.
TNoCupsServer::~TNoCupsServer() {
  cupsSetServer(nullptr);
}
