/*
 * Loads the plug-in library from pluginPath, looks up its exports by name for the tests, and runs
 * them from main.
 */
#include "tests/wine/plugin_under_test.h"

#include <gtest/gtest.h>

std::string pluginPath = "Dravello.spi";

LoadedPlugin LoadPlugin() {
  LoadedPlugin plugin = {};
  plugin.module = LoadLibraryA(pluginPath.c_str());
  // Every pointer is still null here, so callers need only check module.
  if (plugin.module == nullptr) return plugin;
  plugin.getPluginInfo = FindExport<GetPluginInfoProc>(plugin.module, "GetPluginInfo");
  plugin.isSupported = FindExport<IsSupportedProc>(plugin.module, "IsSupported");
  plugin.getPictureInfo = FindExport<GetPictureInfoProc>(plugin.module, "GetPictureInfo");
  plugin.getPicture = FindExport<GetPictureProc>(plugin.module, "GetPicture");
  plugin.getPreview = FindExport<GetPictureProc>(plugin.module, "GetPreview");
  plugin.configurationDlg = FindExport<ConfigurationDlgProc>(plugin.module, "ConfigurationDlg");
  return plugin;
}

void UnloadPlugin(LoadedPlugin* plugin) {
  // The reset below makes a second call harmless.
  if (plugin->module != nullptr) FreeLibrary(plugin->module);
  *plugin = LoadedPlugin{};
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags, so argv[1] is the first argument left.
  if (argc > 1) pluginPath = argv[1];
  return RUN_ALL_TESTS();
}
