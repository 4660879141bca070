#pragma once

#include <string>

#include <sys/types.h>

// A CUPS scheduler of the test's own: its configuration, spool and socket in
// a temporary folder, one raw queue whose device writes every job to a file,
// and libcups pointed at it for this thread. The system's scheduler, its
// configuration and its queues are never touched. Stopped (only the process
// it started) and removed when it goes.
class TPrivateCupsd {
 public:
  TPrivateCupsd();
  ~TPrivateCupsd();
  TPrivateCupsd(const TPrivateCupsd&) = delete;
  TPrivateCupsd& operator=(const TPrivateCupsd&) = delete;

  // Whether the scheduler runs and answers; otherwise why not.
  bool Started() const { return FStarted; }
  const std::string& Error() const { return FError; }
  const std::string& QueueName() const { return FQueue; }
  // Where the queue's device writes the last job.
  std::string OutputFile() const { return FFolder + "/out/job.pdf"; }
  // Waits (up to the seconds given) until every job of the queue is done.
  bool WaitForJobs(int seconds) const;

 private:
  bool Start();

  std::string FFolder;
  std::string FQueue = "qvtest";
  pid_t FPid = -1;
  bool FStarted = false;
  std::string FError;
};

// libcups pointed at a server that does not exist: no queues at all.
class TNoCupsServer {
 public:
  TNoCupsServer();
  ~TNoCupsServer();
};
