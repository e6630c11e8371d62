/*
 * Loads the plug-in, requires five of its entry points to be found, checks that information text 0
 * is "00IN" with length 4, and unloads it.
 */
#include <gtest/gtest.h>

#include "tests/wine/plugin_under_test.h"

TEST(PluginLoad, FindsEveryExportByName) {
  LoadedPlugin plugin = LoadPlugin();
  ASSERT_NE(plugin.module, nullptr) << pluginPath;
  EXPECT_NE(plugin.getPluginInfo, nullptr);
  EXPECT_NE(plugin.isSupported, nullptr);
  EXPECT_NE(plugin.getPictureInfo, nullptr);
  EXPECT_NE(plugin.getPicture, nullptr);
  EXPECT_NE(plugin.getPreview, nullptr);
  char text[64] = {};
  EXPECT_EQ(plugin.getPluginInfo(0, text, sizeof text), 4);
  EXPECT_STREQ(text, "00IN");
  UnloadPlugin(&plugin);
}
