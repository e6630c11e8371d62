#include "plugin_exports.h"

#include <stdio.h>

namespace {

template <typename Func>
bool FindExport(HMODULE module, const char* name, Func* out) {
  *out = reinterpret_cast<Func>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (*out == nullptr) fprintf(stderr, "spihost: the plug-in has no export named %s\n", name);
  return *out != nullptr;
}

}  // namespace

bool LoadHostPlugin(const char* path, HostPlugin* plugin) {
  *plugin = HostPlugin{};
  plugin->module = LoadLibraryA(path);
  if (plugin->module == nullptr) {
    fprintf(stderr, "spihost: cannot load the plug-in %s (error %lu)\n", path, GetLastError());
    return false;
  }
  bool found = FindExport(plugin->module, "GetPluginInfo", &plugin->getPluginInfo);
  found = FindExport(plugin->module, "IsSupported", &plugin->isSupported) && found;
  found = FindExport(plugin->module, "GetPictureInfo", &plugin->getPictureInfo) && found;
  found = FindExport(plugin->module, "GetPicture", &plugin->getPicture) && found;
  if (!found) UnloadHostPlugin(plugin);
  return found;
}

void UnloadHostPlugin(HostPlugin* plugin) {
  if (plugin->module != nullptr) FreeLibrary(plugin->module);
  *plugin = HostPlugin{};
}

const char* DescribePluginResult(int result) {
  switch (result) {
    case kPluginSuccess:
      return "success";
    case kPluginStopped:
      return "stopped: the progress callback asked the plug-in to stop";
    case kPluginNotRecognised:
      return "not a picture this plug-in recognises";
    case kPluginOutOfMemory:
      return "the plug-in could not allocate memory";
    case kPluginCannotOpen:
      return "the plug-in could not open the file";
    case kPluginNotImplemented:
      return "the function is not implemented by the plug-in";
    default:
      return "unknown result code";
  }
}
