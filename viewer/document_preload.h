#pragma once

#include <QImage>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QObject;
class TdxPDFDocument;

// A file read on a thread of its own while the application starts, with
// its form's fields and first page's annotations, and its first page drawn
// at the scale a view shows it at first (zoom 100 %, one device pixel per
// logical pixel), so that a view can take both instead of loading and
// drawing them after its window is built. A first page that takes long to
// draw is left to the view. Without a password prompt the thread never
// asks for anything: a file that fails to load or needs a password leaves
// no document, and the view then opens the file as usual (its prompt, its
// error messages). With one, a file that needs a password is read on the
// thread too, the prompt asked on the receiver's thread while the thread
// waits for the answer. The destructor stops the drawing and waits for the
// thread; Cancel stops it without waiting (what it read goes with the
// thread).
class TdxPDFDocumentPreload {
 public:
  struct TPage {
    QImage Image;
    // Device pixels per page unit it was drawn at.
    float Scale = 0;
  };

  // Asks for the password on the receiver's thread (once no dialog is open
  // there): false for no password (the load then fails). At most
  // AttemptsLimit times a load (0: no limit), as a load on that thread asks.
  struct TPasswordPrompt {
    QObject* Receiver = nullptr;
    int AttemptsLimit = 3;
    std::function<bool(std::string& password)> Ask;
  };

  // Starts reading at once unless told to wait for Start.
  explicit TdxPDFDocumentPreload(std::string fileName, bool start = true);
  // Reads at once, asking for a password through the prompt.
  TdxPDFDocumentPreload(std::string fileName, TPasswordPrompt prompt);
  ~TdxPDFDocumentPreload();
  TdxPDFDocumentPreload(const TdxPDFDocumentPreload&) = delete;
  TdxPDFDocumentPreload& operator=(const TdxPDFDocumentPreload&) = delete;

  // Once; nothing after the first call.
  void Start();
  // The read is no longer wanted: the thread skips what is left, frees the
  // document on its way out, and nothing is taken or told any more (a
  // WhenDone after this still runs, for the owner to let it go). Does not
  // wait for the thread.
  void Cancel();
  // Cancelled at the process's end: what it read is left to the process's
  // end too (TdxPDFDocument::LeaveObjectsToProcessEnd), not freed.
  void LeaveToProcessEnd();
  const std::string& FileName() const { return FFileName; }
  bool IsDone() const;
  // Started and not done: destroying it now would wait for the thread.
  bool IsReading() const;
  // From the receiver's thread, once: done runs there when the thread has
  // finished (at once when it has), and never once the receiver is gone.
  void WhenDone(QObject* receiver, std::function<void()> done);
  // After done: a document was read and is still there to take.
  bool HasDocument() const;
  // After done: the loaded document, null when the load failed (taken once).
  std::unique_ptr<TdxPDFDocument> TakeDocument();
  // After done: the first page drawn, a null image when it was not.
  TPage TakeFirstPage();
  // After done: the prompt was asked. Its answers stand: the file is not
  // to be read again to ask them again.
  bool AskedForPassword() const;
  // After done: raises what stopped the load once the prompt was asked
  // (a refused password among them); nothing when it did not fail.
  void RethrowFailure() const;

 private:
  struct TShared;
  class TRelay;
  static void Run(const std::shared_ptr<TShared>& shared);
  // On the thread: the prompt's answer, waited for.
  static bool AskPassword(const std::shared_ptr<TShared>& shared, std::string& password);
  // On the receiver's thread.
  static void RunPrompt(const std::shared_ptr<TShared>& shared);

  std::string FFileName;
  std::shared_ptr<TShared> FShared;
  std::thread FThread;
};
