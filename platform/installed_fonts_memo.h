#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// fontconfig's answers kept between runs. Reading its set-up costs a process
// several milliseconds, more than drawing a simple page, and its answers only
// change with that set-up. The memo records the state of every file and
// folder the answers came from (modification time and size, or absence) and
// of every variable that steers fontconfig; it holds only while all of them
// are unchanged. The file is ours alone: questions and answers are escaped
// data, and a damaged or foreign file is ignored and written anew.
class TInstalledFontsMemo {
 public:
  // At most this many answers, and a file of at most MaxFileSize bytes:
  // questions come from documents, and any number of names may be asked.
  static constexpr size_t MaxAnswers = 4096;
  static constexpr size_t MaxFileSize = size_t(4) << 20;

  // The memo in the file (none: one kept in memory only).
  explicit TInstalledFontsMemo(std::string fileName);

  // Reads the file; its answers are taken when it is ours, was written in
  // the same context (the library's version) and its record of the set-up
  // matches the present one.
  void Read(const std::string& context);
  bool IsValid() const { return FValid; }
  // The stored answer; none when the memo is not valid or holds none.
  std::optional<std::string> Find(const std::string& question) const;
  // Drops every answer and records the present state of the paths and
  // variables, in the context, as the set-up later answers come from.
  void Restart(const std::vector<std::string>& paths, const std::vector<std::string>& variables,
               const std::string& context);
  // Adds the answer (only to a valid memo, within MaxAnswers) and writes
  // the file whole: readers see the old file or the new one.
  void Store(const std::string& question, const std::string& answer);

  // The user's memo: $XDG_CACHE_HOME (else ~/.cache), then "Quillon Soft/qvpdf/installed-fonts".
  static std::string DefaultFileName();

 private:
  struct TEntry {
    std::string Name;
    std::string State;
  };
  static std::string StateOfPath(const std::string& path);
  static std::string StateOfVariable(const std::string& name);
  void Write() const;

  std::string FFileName;
  bool FValid = false;
  std::string FContext;
  std::vector<TEntry> FPaths;
  std::vector<TEntry> FVariables;
  std::map<std::string, std::string> FAnswers;
};
