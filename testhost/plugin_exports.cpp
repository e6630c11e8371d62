/*
 * Loads an import-filter plug-in, looks up its four exports and puts its result codes into words.
 * A failed load leaves the record zeroed with no library held, while a successful one must be
 * paired with the unload call once the last function pointer has been used.
 */
#include "plugin_exports.h"

#include <stdio.h>

bool LoadHostPlugin(const char* path, HostPlugin* plugin) {
  *plugin = HostPlugin{};
  plugin->module = LoadLibraryA(path);
  if (plugin->module == nullptr) {
    fprintf(stderr, "spihost: cannot load the plug-in %s (error %lu)\n", path, GetLastError());
    return false;
  }
  bool found = FindPluginExport(plugin->module, "GetPluginInfo", &plugin->getPluginInfo);
  // Looks the name up even when the one before was missing, so each absent export gets its own
  // message.
  found = FindPluginExport(plugin->module, "IsSupported", &plugin->isSupported) && found;
  found = FindPluginExport(plugin->module, "GetPictureInfo", &plugin->getPictureInfo) && found;
  found = FindPluginExport(plugin->module, "GetPicture", &plugin->getPicture) && found;
  if (!found) UnloadHostPlugin(plugin);
  return found;
}

void UnloadHostPlugin(HostPlugin* plugin) {
  // The null test lets this take a zeroed record, such as one left by a failed load.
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
    // Plug-ins may return codes outside the list, so callers get printable text for any value.
    default:
      return "unknown result code";
  }
}
