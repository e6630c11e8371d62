/*
 * Loads an archive plug-in and fills a table with its exports, in both the char and the UTF-16
 * forms. Loading is all or nothing: one missing export releases the library and clears the table.
 * The function pointers are valid only until the unload call.
 */
#include "pack_exports.h"

#include <stdio.h>

#include "plugin_exports.h"

bool LoadHostPackPlugin(const char* path, HostPackPlugin* plugin) {
  *plugin = HostPackPlugin{};
  plugin->module = LoadLibraryA(path);
  if (plugin->module == nullptr) {
    fprintf(stderr, "cannot load the archive plug-in %s (error %lu)\n", path, GetLastError());
    return false;
  }
  HMODULE module = plugin->module;
  bool found = FindPluginExport(module, "GetPluginInfo", &plugin->getPluginInfo);
  // The lookup stands before "&& found" so that it still runs after an earlier miss, and one run
  // reports every missing export.
  found = FindPluginExport(module, "IsSupported", &plugin->isSupported) && found;
  found = FindPluginExport(module, "GetArchiveInfo", &plugin->getArchiveInfo) && found;
  found = FindPluginExport(module, "GetFileInfo", &plugin->getFileInfo) && found;
  found = FindPluginExport(module, "GetFile", &plugin->getFile) && found;
  found = FindPluginExport(module, "ConfigurationDlg", &plugin->configurationDlg) && found;
  found = FindPluginExport(module, "GetPluginInfoW", &plugin->getPluginInfoW) && found;
  found = FindPluginExport(module, "IsSupportedW", &plugin->isSupportedW) && found;
  found = FindPluginExport(module, "GetArchiveInfoW", &plugin->getArchiveInfoW) && found;
  found = FindPluginExport(module, "GetFileInfoW", &plugin->getFileInfoW) && found;
  found = FindPluginExport(module, "GetFileW", &plugin->getFileW) && found;
  // Also zeroes the record, so the caller has nothing to unload after a failure.
  if (!found) UnloadHostPackPlugin(plugin);
  return found;
}

void UnloadHostPackPlugin(HostPackPlugin* plugin) {
  // The record is cleared afterwards, so a second call finds a null module and frees nothing.
  if (plugin->module != nullptr) FreeLibrary(plugin->module);
  *plugin = HostPackPlugin{};
}
