// The base of the settings tests: an empty registry of the test's own, and
// the plug-in loaded (and reloaded) when the test says so.
#pragma once

#include <gtest/gtest.h>

#include "tests/wine/plugin_under_test.h"
#include "tests/wine/settings_registry.h"
#include "tests/wine/settings_seen.h"

class SettingsFixture : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(IsolateUserRegistry()); }

  void TearDown() override {
    UnloadPlugin(&plugin);
    RemoveZeroFiles();
    RestoreUserRegistry();
  }

  // Loads the plug-in, which reads the registry as it loads.
  void Load() {
    UnloadPlugin(&plugin);
    plugin = LoadPlugin();
    ASSERT_NE(plugin.module, nullptr) << pluginPath;
    ASSERT_NE(plugin.configurationDlg, nullptr);
  }

  void Reload() {
    UnloadPlugin(&plugin);
    // FreeLibrary must really unload it, or nothing would be read again.
    ASSERT_EQ(GetModuleHandleA(pluginPath.c_str()), nullptr);
    Load();
  }

  LoadedPlugin plugin{};
};
