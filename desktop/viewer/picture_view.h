// The widget that shows one picture: its pixels made once by the core
// (premultiplied BGRA), enlarged or reduced by the renderer with the nearest
// pixel at every zoom, transparent pixels over a checkerboard. It scrolls
// (GtkScrollable) inside a GtkScrolledWindow and draws only what is in view.
//
// Zoom: "fit" is the largest whole factor at which the picture fits the
// widget (a reduction when even 1 does not fit); the keyboard and the
// pointer step through whole factors (and halves, quarters, ... below 1).
#pragma once

#include <gtk/gtk.h>

#include "desktop/viewer/opened_file.h"

G_BEGIN_DECLS

#define DRAVELLO_TYPE_PICTURE_VIEW (dravello_picture_view_get_type())
G_DECLARE_FINAL_TYPE(DravelloPictureView, dravello_picture_view, DRAVELLO, PICTURE_VIEW, GtkWidget)

G_END_DECLS

GtkWidget* PictureViewNew();

// Shows `pixels` (kept while shown), or nothing when pixels.pixels is null.
// `transparency` says whether the picture has transparent pixels (for the
// checkerboard). The zoom goes back to fit.
void PictureViewShow(DravelloPictureView* view, const PicturePixels& pixels, bool transparency);

// The texture over the pixels shown, or null.
GdkTexture* PictureViewTexture(DravelloPictureView* view);

void PictureViewSetCheckerboard(DravelloPictureView* view, bool checkerboard);

// A fixed zoom that never changes with the widget's size (a gallery's
// small pictures): fit, but at most `most` times.
void PictureViewSetLargestFitZoom(DravelloPictureView* view, double most);

enum PictureZoomStep { kZoomIn, kZoomOut, kZoomOriginal, kZoomFit };
void PictureViewZoom(DravelloPictureView* view, PictureZoomStep step);

// The zoom in force (1 is 100 %).
double PictureViewZoomFactor(DravelloPictureView* view);

// Tells `changed` whenever the zoom changes.
void PictureViewOnZoomChanged(DravelloPictureView* view, void (*changed)(void* context), void* context);
