// The preferences window: the converter's settings (inversion, the
// transparent colour, icons, sprites, transparent PNG files) and the
// checkerboard, each a row bound to its GSettings key, applied at once.
#pragma once

#include <gtk/gtk.h>

void ShowPreferences(GtkWindow* parent);
