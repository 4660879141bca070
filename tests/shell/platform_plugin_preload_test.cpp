// Which platform plugin the application loads ahead of Qt, for the
// environments and arguments it may be started with.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <QLibraryInfo>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "shell/platform_plugin_preload.h"

namespace {

// One start of the application: the variables it sees, the arguments after the program name and
// whether the X11 plugin is to be loaded. What is printed when the row fails.
struct TPreloadCase {
  const char* What;
  std::map<std::string, std::string> Variables;
  std::vector<std::string> Arguments;
  bool LoadsX11;
};

// A platform named in QT_QPA_PLATFORM decides by its first entry, so "xcb;wayland" loads even with
// a Wayland display, and an option after the colon changes nothing. With none named, DISPLAY is
// enough unless a Wayland variable is set. The theme row guards against matching "-platform" as a
// mere prefix.
const TPreloadCase PreloadCases[] = {
    {"an X11 desktop", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, {}, true},
    {"X11 named", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, {}, true},
    {"X11 first of two", {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"WAYLAND_DISPLAY", "w"}}, {}, true},
    {"X11 with an option", {{"QT_QPA_PLATFORM", "xcb:nomitshm"}}, {}, true},
    {"another platform named", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}}, {}, false},
    {"Wayland first of two", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, {}, false},
    {"a Wayland display", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
    {"a Wayland session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}, {}, false},
    {"no display", {}, {}, false},
    {"the platform as an argument", {{"DISPLAY", ":0"}}, {"-platform", "offscreen"}, false},
    {"the platform after two dashes", {{"DISPLAY", ":0"}}, {"--platform", "offscreen"}, false},
    {"the plugin folder as an argument",
     {{"DISPLAY", ":0"}},
     {"--platformpluginpath", "/opt/platforms"},
     false},
    {"only the theme as an argument", {{"DISPLAY", ":0"}}, {"-platformtheme", "gtk3"}, true},
    {"plugins from another folder",
     {{"DISPLAY", ":0"}, {"QT_PLUGIN_PATH", "/opt/plugins"}},
     {},
     false},
    {"platform plugins from another folder",
     {{"QT_QPA_PLATFORM", "xcb"}, {"QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/platforms"}},
     {},
     false},
    {"a file opened", {{"DISPLAY", ":0"}}, {"/home/user/book.pdf"}, true},
};

}  // namespace

TEST(PlatformPluginPreload, LoadsTheX11PluginOnlyWhereQtWill) {
  for (const TPreloadCase& entry : PreloadCases) {
    std::vector<std::string> arguments = {"qvpdf"};
    arguments.insert(arguments.end(), entry.Arguments.begin(), entry.Arguments.end());
    // Pointers are taken only once the list is complete, as growing it could move the strings. The
    // closing null is not counted: "-platform offscreen" gives a count of 3 and four entries.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Stands in for getenv, null for an unset variable included, so the real environment has no
    // effect on the rows.
    auto variable = [&entry](const char* name) -> const char* {
      auto found = entry.Variables.find(name);
      return found == entry.Variables.end() ? nullptr : found->second.c_str();
    };
    const std::string file = TqvPlatformPluginPreload::PluginFile(
        variable, static_cast<int>(arguments.size()), argv.data(), "/usr/lib/qt6/plugins");
    EXPECT_EQ(file, entry.LoadsX11 ? "/usr/lib/qt6/plugins/platforms/libqxcb.so" : "")
        << entry.What;
  }
  // Without Qt's plugin folder nothing is loaded.
  char name[] = "qvpdf";
  // DISPLAY alone would load the plugin, so the empty result comes from the empty folder.
  char* argv[] = {name, nullptr};
  EXPECT_EQ(
      TqvPlatformPluginPreload::PluginFile(
          [](const char* variable) { return variable == std::string("DISPLAY") ? ":0" : nullptr; },
          1, argv, ""),
      "");
}

// The offscreen start has to come first: the plugin stays in memory after the preload object is
// gone, so the reverse order would fail the check for null.
TEST(PlatformPluginPreload, TheX11PluginIsInMemoryWhenTheApplicationIsMade) {
  const std::string file = TqvPlatformPluginPreload::PluginFile(
      [](const char* name) { return std::string(name) == "QT_QPA_PLATFORM" ? "xcb" : nullptr; }, 0,
      nullptr, QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
  // RTLD_NOLOAD loads nothing and gives a handle only for a library already in the process. If it
  // is there now, the test could not tell who loaded it.
  if (dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD)) GTEST_SKIP() << "loaded before the test";
  const char* old = std::getenv("QT_QPA_PLATFORM");
  // Copied because setenv may invalidate the text getenv returned. After that, old only tells an
  // unset variable from an empty one.
  const std::string kept = old ? old : "";
  char name[] = "qvpdf";
  char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  { TqvPlatformPluginPreload preload(1, argv); }
  EXPECT_EQ(dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << "loaded for offscreen";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  { TqvPlatformPluginPreload preload(1, argv); }
  EXPECT_NE(dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << file;
  if (old) {
    setenv("QT_QPA_PLATFORM", kept.c_str(), 1);
  } else {
    unsetenv("QT_QPA_PLATFORM");
  }
}
