#pragma once

#include <functional>
#include <string>
#include <thread>

// The platform plugin QApplication's construction loads (for X11 libqxcb.so
// and the twenty libraries it needs, a few milliseconds of the GUI thread's
// start), loaded on a thread from the process's start: Qt's own load then
// finds it in memory. Only where Qt will take the X11 plugin from its own
// plugin folder; elsewhere nothing is loaded. Joined when the object goes.
class TqvPlatformPluginPreload {
 public:
  // The program's arguments, as QApplication will be given them.
  TqvPlatformPluginPreload(int argc, char** argv);
  ~TqvPlatformPluginPreload();
  TqvPlatformPluginPreload(const TqvPlatformPluginPreload&) = delete;
  TqvPlatformPluginPreload& operator=(const TqvPlatformPluginPreload&) = delete;

  // The plugin file Qt will load given the environment's variables (nullptr
  // for one not set), the arguments and Qt's plugin folder; empty where it
  // may load another or one from elsewhere.
  static std::string PluginFile(const std::function<const char*(const char*)>& variable, int argc,
                                char** argv, const std::string& pluginFolder);

 private:
  std::thread FThread;
};
