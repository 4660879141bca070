#include "shell/platform_plugin_preload.h"

#include <dlfcn.h>
#include <QLibraryInfo>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

bool IsSet(const char* value) {
  return value && *value;
}

// A qt.conf beside the program may name another plugin folder.
bool QtConfBesideTheProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return !error && std::filesystem::exists(program.parent_path() / "qt.conf", error);
}

}  // namespace

TqvPlatformPluginPreload::TqvPlatformPluginPreload(int argc, char** argv) {
  if (QtConfBesideTheProgram()) return;
  const std::string file = PluginFile(std::getenv, argc, argv,
                                      QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
  if (file.empty()) return;
  // Kept loaded: Qt's load takes it from here.
  FThread = std::thread([file] { dlopen(file.c_str(), RTLD_LAZY); });
}

TqvPlatformPluginPreload::~TqvPlatformPluginPreload() {
  if (FThread.joinable()) FThread.join();
}

std::string TqvPlatformPluginPreload::PluginFile(
    const std::function<const char*(const char*)>& variable, int argc, char** argv,
    const std::string& pluginFolder) {
  if (pluginFolder.empty()) return {};
  // Arguments that choose the platform or its folder, with one dash or two
  // as Qt reads them.
  for (int i = 1; i < argc; ++i) {
    std::string_view argument(argv[i]);
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument == "-platform" || argument == "-platformpluginpath") return {};
  }
  // Plugin folders searched before Qt's own.
  if (IsSet(variable("QT_QPA_PLATFORM_PLUGIN_PATH")) || IsSet(variable("QT_PLUGIN_PATH")))
    return {};
  if (const char* named = variable("QT_QPA_PLATFORM"); IsSet(named)) {
    // The first of the platforms listed, without its options.
    std::string_view first(named);
    first = first.substr(0, first.find(';'));
    first = first.substr(0, first.find(':'));
    if (first != "xcb") return {};
  } else {
    // Qt prefers Wayland where a session names it or offers a display.
    const char* session = variable("XDG_SESSION_TYPE");
    if (IsSet(variable("WAYLAND_DISPLAY")) || (session && std::string_view(session) == "wayland"))
      return {};
    if (!IsSet(variable("DISPLAY"))) return {};
  }
  return pluginFolder + "/platforms/libqxcb.so";
}
