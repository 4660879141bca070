/*
 * Keeps a table of questions and answers in memory and mirrors it in a text file of one record a
 * line: header, context, paths, variables, answers, "end". Read accepts the file only when the
 * recorded states still match; otherwise the memo stays invalid, and Find and Store do nothing
 * until Restart records the present state. A Store that changes the table passes it whole to
 * Write. Nothing here locks, so threads sharing one object must take turns.
 */
#include "platform/installed_fonts_memo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/stream.h"

namespace {

// Read compares the first line with this exactly. A change of the line format needs a change here
// too, so that files in the former format are refused.
constexpr std::string_view kHeader = "qvpdf installed fonts 1";

// A field as one word: ':' first (so that an empty field is a word too),
// blanks, controls, '%' and bytes past ASCII as %XX.
std::string Escape(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string result = ":";
  // The bytes are taken as unsigned, so that one past ASCII gives a shift of 0 to 15 and not a
  // negative index. "a b" becomes ":a%20b", and the byte 0xC3 becomes "%C3".
  for (unsigned char c : text) {
    if (c <= ' ' || c == '%' || c >= 0x7F) {
      result += '%';
      result += digits[c >> 4];
      result += digits[c & 15];
    } else {
      result += static_cast<char>(c);
    }
  }
  return result;
}

// Takes capitals only, as Escape writes them; -1 stands for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of Escape: ":" gives the empty string, while a word without the colon or with a
// broken %XX gives none.
std::optional<std::string> Unescape(std::string_view word) {
  if (word.empty() || word[0] != ':') return std::nullopt;
  std::string result;
  for (size_t i = 1; i < word.size(); ++i) {
    if (word[i] != '%') {
      result += word[i];
      continue;
    }
    // Both digits must lie inside the word. In ":%41" the '%' is at 1 and 3 < 4 holds, giving
    // 0x41; in ":%4" 3 < 3 fails and the word is refused.
    int high = i + 2 < word.size() ? HexValue(word[i + 1]) : -1;
    int low = high >= 0 ? HexValue(word[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    result += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return result;
}

// The line's three words: a kind and two escaped fields.
bool SplitLine(std::string_view line, std::string& kind, std::string& first, std::string& second) {
  size_t a = line.find(' ');
  // Without a first blank, b becomes npos as well, so one test covers both. Escaped fields hold no
  // blanks, so a third one means a foreign line.
  size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
  if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos) return false;
  auto one = Unescape(line.substr(a + 1, b - a - 1));
  auto two = Unescape(line.substr(b + 1));
  if (!one || !two) return false;
  // The results are set only once both fields have decoded.
  kind = line.substr(0, a);
  first = std::move(*one);
  second = std::move(*two);
  return true;
}

// Gives the whole content of a regular file. The result is empty when the file cannot be opened,
// is of another kind or exceeds maxSize; only the last sets tooLarge.
std::string ReadSmallFile(const std::string& fileName, size_t maxSize, bool& tooLarge) {
  std::string data;
  tooLarge = false;
  // Never waits on a pipe put in the file's place.
  int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle < 0) return data;
  struct stat info {};
  if (fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > maxSize) {
      tooLarge = true;
    } else {
      data.resize(static_cast<size_t>(info.st_size));
      size_t done = 0;
      // A read may return less than asked, so it is repeated. If the file shrank meanwhile, the
      // data is cut to what arrived.
      while (done < data.size()) {
        ssize_t count = ::read(handle, data.data() + done, data.size() - done);
        if (count <= 0) break;
        done += static_cast<size_t>(count);
      }
      data.resize(done);
    }
  }
  ::close(handle);
  return data;
}

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::string& folder) {
  // Starts at 1 so that the leading '/' is not taken for an empty name: "/a/b" makes "/a" and then
  // "/a/b".
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir reports EEXIST for a plain file of that name too, so the result is checked to be a
  // folder.
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TInstalledFontsMemo::TInstalledFontsMemo(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TInstalledFontsMemo::DefaultFileName() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  // Relative paths are to be ignored, as the base directory rules say.
  if (cache && cache[0] == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  return base + "/Quillon Soft/qvpdf/installed-fonts";
}

// Type, size, modification time to the nanosecond and inode, joined by dots; "-" when the path
// cannot be examined. The inode tells a replaced file from the old one even if size and time
// agree. Permissions are masked out.
std::string TInstalledFontsMemo::StateOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "-";
  return std::to_string(info.st_mode & S_IFMT) + "." + std::to_string(info.st_size) + "." +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "." +
         std::to_string(info.st_ino);
}

// The '=' keeps an empty variable ("=") apart from an unset one ("-").
std::string TInstalledFontsMemo::StateOfVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string("=") + value : "-";
}

void TInstalledFontsMemo::Read(const std::string& context) {
  // Cleared first, so that each early return below leaves the memo empty and invalid.
  FValid = false;
  FPaths.clear();
  FVariables.clear();
  FAnswers.clear();
  FContext = context;
  if (FFileName.empty()) return;
  bool tooLarge = false;
  std::string data = ReadSmallFile(FFileName, MaxFileSize, tooLarge);
  if (tooLarge) return;
  // Collected in locals and moved into the fields only after the last check, so a file refused
  // halfway leaves no answers behind.
  std::map<std::string, std::string> answers;
  std::vector<TEntry> paths, variables;
  std::string kind, first, second;
  bool header = false, ended = false, contextSeen = false;
  size_t start = 0;
  // An absent or unreadable file gives empty data: the loop does not run, and the missing "end"
  // refuses it below.
  while (start < data.size() && !ended) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) return;  // cut short
    std::string_view line(data.data() + start, end - start);
    start = end + 1;
    if (!header) {
      if (line != kHeader) return;
      header = true;
    } else if (line == "end") {
      ended = true;
    } else if (!SplitLine(line, kind, first, second)) {
      return;
    } else if (kind == "context") {
      if (first != "fontconfig" || second != context) return;
      contextSeen = true;
    } else if (kind == "path") {
      // The state is taken afresh and compared as text. One difference refuses the whole file, as
      // the answers do not record which path they depend on.
      if (StateOfPath(first) != second) return;
      paths.push_back({first, second});
    } else if (kind == "variable") {
      if (StateOfVariable(first) != second) return;
      variables.push_back({first, second});
    } else if (kind == "answer") {
      // Tested before the insertion, so at most MaxAnswers are held.
      if (answers.size() >= MaxAnswers) return;
      answers[first] = second;
    } else {
      return;
    }
  }
  // Nothing may follow the end; a memo without its context is foreign.
  if (!ended || start != data.size() || !contextSeen) return;
  FPaths = std::move(paths);
  FVariables = std::move(variables);
  FAnswers = std::move(answers);
  FValid = true;
}

std::optional<std::string> TInstalledFontsMemo::Find(const std::string& question) const {
  if (!FValid) return std::nullopt;
  auto it = FAnswers.find(question);
  if (it == FAnswers.end()) return std::nullopt;
  return it->second;
}

void TInstalledFontsMemo::Restart(const std::vector<std::string>& paths,
                                  const std::vector<std::string>& variables,
                                  const std::string& context) {
  FContext = context;
  FPaths.clear();
  FVariables.clear();
  FAnswers.clear();
  // The states are those of this moment, and the file is not touched: the first Store writes it.
  for (const std::string& path : paths) FPaths.push_back({path, StateOfPath(path)});
  for (const std::string& name : variables) FVariables.push_back({name, StateOfVariable(name)});
  FValid = true;
}

void TInstalledFontsMemo::Store(const std::string& question, const std::string& answer) {
  if (!FValid) return;
  auto it = FAnswers.find(question);
  // An answer already held costs no writing.
  if (it != FAnswers.end() && it->second == answer) return;
  // A full memo drops new questions but still replaces the answer to a known one.
  if (it == FAnswers.end() && FAnswers.size() >= MaxAnswers) return;
  FAnswers[question] = answer;
  Write();
}

void TInstalledFontsMemo::Write() const {
  if (FFileName.empty()) return;
  std::string text(kHeader);
  text += '\n';
  text += "context " + Escape("fontconfig") + " " + Escape(FContext) + "\n";
  for (const TEntry& entry : FPaths)
    text += "path " + Escape(entry.Name) + " " + Escape(entry.State) + "\n";
  for (const TEntry& entry : FVariables)
    text += "variable " + Escape(entry.Name) + " " + Escape(entry.State) + "\n";
  for (const auto& [question, answer] : FAnswers)
    text += "answer " + Escape(question) + " " + Escape(answer) + "\n";
  text += "end\n";
  // Read would refuse a larger file, so the old one stays; the answers remain usable in memory.
  if (text.size() > MaxFileSize) return;
  size_t slash = FFileName.rfind('/');
  // A name without a folder part, or directly under the root, is not written.
  if (slash == std::string::npos || slash == 0 || !MakeFolders(FFileName.substr(0, slash))) return;
  // A memo is only a saving: a failed write leaves the old file.
  try {
    WriteFileAtomically(FFileName, text.data(), static_cast<int64_t>(text.size()));
  } catch (const EStreamError&) {
  }
}
