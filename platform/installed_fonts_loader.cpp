#include "platform/installed_fonts_loader.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "platform/installed_fonts_memo.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct TLoading {
  std::once_flag Started;
  std::once_flag Read;
  std::shared_future<void> Done;
};

// Destroyed at exit, where its future waits for an unfinished reading: a
// thread left running as the process ends is a leak (and races the exit).
TLoading& Loading() {
  static TLoading loading;
  return loading;
}

void ReadSetUp() {
  std::call_once(Loading().Read, [] {
#if defined(__SANITIZE_ADDRESS__)
    // fontconfig keeps blocks of its configuration for the whole process.
    // Left out of the leak check here, they need no suppression at exit,
    // whose matching reads the debug information of every frame (a fifth
    // of a second a process).
    __lsan::ScopedDisabler keptForTheProcess;
#endif
    FcInit();
  });
}

// Everything that steers fontconfig's answers besides its files.
const std::vector<std::string>& Variables() {
  static const std::vector<std::string> names = {"FONTCONFIG_FILE",
                                                 "FONTCONFIG_PATH",
                                                 "FONTCONFIG_SYSROOT",
                                                 "FC_LANG",
                                                 "LC_ALL",
                                                 "LC_CTYPE",
                                                 "LANG",
                                                 "HOME",
                                                 "XDG_CONFIG_HOME",
                                                 "XDG_DATA_HOME",
                                                 "XDG_DATA_DIRS",
                                                 "XDG_CACHE_HOME"};
  return names;
}

// The library's version. Its default language comes from the variables.
std::string Context() {
  return std::to_string(FcGetVersion());
}

constexpr int kMaxFolderDepth = 8;
constexpr size_t kMaxPaths = 4000;

void AddList(FcStrList* list, std::vector<std::string>& paths) {
  if (!list) return;
  while (FcChar8* item = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<char*>(item));
  FcStrListDone(list);
}

// A folder and the folders below it: a font added anywhere changes one of them.
bool AddFolders(const std::filesystem::path& folder, int depth, std::set<std::string>& paths) {
  if (paths.size() >= kMaxPaths) return false;
  paths.insert(folder.string());
  if (depth >= kMaxFolderDepth) return true;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code kindError;
    if (it->is_directory(kindError) && !AddFolders(it->path(), depth + 1, paths)) return false;
  }
  return true;
}

// The files and folders the loaded set-up came from, and the places a user's
// own set-up would appear; none when there are too many to watch.
std::optional<std::vector<std::string>> SetUpPaths() {
  std::vector<std::string> configs, fonts, caches;
  AddList(FcConfigGetConfigFiles(nullptr), configs);
  AddList(FcConfigGetFontDirs(nullptr), fonts);
  AddList(FcConfigGetCacheDirs(nullptr), caches);
  std::set<std::string> paths(caches.begin(), caches.end());
  for (const std::string& file : configs) {
    paths.insert(file);
    paths.insert(std::filesystem::path(file).parent_path().string());
  }
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string configHome = config && config[0] == '/' ? config : home + "/.config";
  std::string dataHome = data && data[0] == '/' ? data : home + "/.local/share";
  for (const std::string& path : {configHome + "/fontconfig", configHome + "/fontconfig/fonts.conf",
                                  configHome + "/fontconfig/conf.d", home + "/.fonts.conf",
                                  home + "/.fonts.conf.d", dataHome + "/fonts", home + "/.fonts"})
    paths.insert(path);
  for (const std::string& folder : fonts)
    if (!AddFolders(folder, 0, paths)) return std::nullopt;
  return std::vector<std::string>(paths.begin(), paths.end());
}

struct TMemo {
  std::mutex Lock;
  std::once_flag Read;
  TInstalledFontsMemo Memo{TInstalledFontsMemo::DefaultFileName()};
};

TMemo& Memo() {
  static TMemo* memo = new TMemo();  // used by threads that may outlive exit's destructors
  std::call_once(memo->Read, [] { memo->Memo.Read(Context()); });
  return *memo;
}

}  // namespace

void InstalledFonts::StartLoading(TLoadingStart when) {
  TLoading& loading = Loading();
  std::call_once(loading.Started, [&loading, when] {
    if (when == TLoadingStart::UnlessRemembered) {
      TMemo& memo = Memo();
      std::lock_guard lock(memo.Lock);
      if (memo.Memo.IsValid()) return;
    }
    try {
      loading.Done = std::async(std::launch::async, ReadSetUp).share();
    } catch (const std::system_error&) {
      // No thread to spare: the first query reads the configuration itself.
    }
  });
}

void InstalledFonts::AwaitLoading() {
  TLoading& loading = Loading();
  // Once a query has run, a later start would only repeat the work.
  std::call_once(loading.Started, [] {});
  if (loading.Done.valid()) loading.Done.wait();
  ReadSetUp();
}

std::optional<std::string> InstalledFonts::Remembered(const std::string& question) {
  TMemo& memo = Memo();
  std::lock_guard lock(memo.Lock);
  return memo.Memo.Find(question);
}

void InstalledFonts::Remember(const std::string& question, const std::string& answer) {
  AwaitLoading();
  TMemo& memo = Memo();
  std::lock_guard lock(memo.Lock);
  if (!memo.Memo.IsValid()) {
    std::optional<std::vector<std::string>> paths = SetUpPaths();
    if (!paths) return;
    memo.Memo.Restart(*paths, Variables(), Context());
  }
  memo.Memo.Store(question, answer);
}
