/*
 * Draws one picture in a GTK widget, scrolls it through two adjustments and changes its zoom by
 * Ctrl and the wheel, by pinch or by call. Size, position and drawing all start from ZoomInForce,
 * which gives the stored zoom or, at fit, one worked out from the widget's present size. A change
 * of zoom or picture goes through ZoomChanged, which updates the scroll range, asks for a redraw
 * and leaves telling the listener to an idle call. The surface and the texture lie over the memory
 * that the pixels member holds, so the three are set and released together.
 */
#include "desktop/viewer/picture_view.h"

#include <math.h>

// GObject hands this out as zeroed memory and runs no C++ constructors or destructors: init
// constructs `pixels` in place and Finalize destroys it. A new C++ member with a constructor needs
// the same care.
struct _DravelloPictureView {
  GtkWidget parent_instance;
  PicturePixels pixels;
  cairo_surface_t* surface;  // over pixels.pixels
  GdkTexture* texture;       // over the same memory
  bool transparency;
  bool checkerboard;
  // While set, `zoom` is ignored and the factor follows the widget's size.
  bool fit;
  double zoom;
  // Above 0 it also turns off zooming by wheel and pinch.
  double largestFit;  // 0: none
  GtkAdjustment* adjustment[2];
  GtkScrollablePolicy policy[2];
  void (*zoomChanged)(void*);
  void* zoomContext;
  // The zoom when the pinch began; the gesture's scale is relative to it.
  double pinchStart;
  // Starts at -1, which no zoom equals, so the first report goes out.
  double reportedZoom;
  guint reportSource;  // an idle call that tells zoomChanged
};

G_DEFINE_TYPE_WITH_CODE(DravelloPictureView, dravello_picture_view, GTK_TYPE_WIDGET,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, nullptr))

namespace {

// Numbered from 1, since GObject reserves property id 0.
enum { kPropertyHAdjustment = 1, kPropertyVAdjustment, kPropertyHPolicy, kPropertyVPolicy };

// Whole factors up to this; reductions down to its inverse.
const double kLargestZoom = 64;

GBytes* BytesOf(const PicturePixels& pixels) {
  // The bytes keep their own reference to the memory.
  auto* kept = new std::shared_ptr<uint8_t>(pixels.pixels);
  // A texture that someone else still holds stays valid after ReleasePicture, because the callback
  // deletes this copy of the pointer only when the last reference to the bytes is gone.
  return g_bytes_new_with_free_func(
      pixels.pixels.get(), pixels.size,
      [](gpointer data) { delete static_cast<std::shared_ptr<uint8_t>*>(data); }, kept);
}

// Can be called with nothing shown. The surface does not own its memory, so it goes before the
// pixels are let go.
void ReleasePicture(DravelloPictureView* view) {
  if (view->surface != nullptr) cairo_surface_destroy(view->surface);
  view->surface = nullptr;
  g_clear_object(&view->texture);
  view->pixels = PicturePixels{0, 0, nullptr, 0};
}

// The zoom at which the picture fits `width` x `height`: the largest whole
// factor, or a reduction when even 1 does not fit.
double FitZoom(const DravelloPictureView* view, int width, int height) {
  // Without a picture, or before the first layout, there is nothing to fit; 1 also avoids dividing
  // by a width of 0.
  if (view->pixels.width == 0 || width <= 0 || height <= 0) return 1;
  const double across = static_cast<double>(width) / view->pixels.width;
  const double down = static_cast<double>(height) / view->pixels.height;
  const double fits = across < down ? across : down;
  // A 160 x 144 picture in 500 x 400 gives 3.125 and 2.77, so the smaller is floored to 2. In 80 x
  // 100 it gives 0.5 and 0.69, and 0.5 is kept as it is.
  double zoom = fits >= 1 ? floor(fits) : fits;
  if (zoom > kLargestZoom) zoom = kLargestZoom;
  if (view->largestFit > 0 && zoom > view->largestFit) zoom = view->largestFit;
  return zoom;
}

// At fit the result is worked out anew at each call, so it can differ before and after a layout
// without any member changing.
double ZoomInForce(DravelloPictureView* view) {
  if (!view->fit) return view->zoom;
  return FitZoom(view, gtk_widget_get_width(GTK_WIDGET(view)), gtk_widget_get_height(GTK_WIDGET(view)));
}

// The picture's size on the screen at the zoom, in whole pixels.
void ShownSize(DravelloPictureView* view, double zoom, int* width, int* height) {
  *width = static_cast<int>(ceil(view->pixels.width * zoom));
  *height = static_cast<int>(ceil(view->pixels.height * zoom));
}

// Makes the scroll range match the picture's shown size and the widget's page. It has to run after
// each change of size, zoom or picture, or the scrollbars and PictureOrigin work from old limits.
void ConfigureAdjustments(DravelloPictureView* view) {
  int shown[2];
  ShownSize(view, ZoomInForce(view), &shown[0], &shown[1]);
  const int page[2] = {gtk_widget_get_width(GTK_WIDGET(view)), gtk_widget_get_height(GTK_WIDGET(view))};
  for (int axis = 0; axis < 2; ++axis) {
    GtkAdjustment* adjustment = view->adjustment[axis];
    if (adjustment == nullptr) continue;
    // The range is never shorter than the page, so a picture that fits has nothing to scroll;
    // OnKey relies on this.
    const double upper = shown[axis] > page[axis] ? shown[axis] : page[axis];
    double value = gtk_adjustment_get_value(adjustment);
    // Pulls the position back inside a range that has shrunk: shown 640 in a page of 400 allows at
    // most 240.
    if (value > upper - page[axis]) value = upper - page[axis];
    if (value < 0) value = 0;
    // Sets all the values in one call, so listeners do not see a half-changed range. A page of 400
    // gives steps of 40 and page steps of 360, which leaves a tenth of the old view in sight.
    gtk_adjustment_configure(adjustment, value, 0, upper, page[axis] * 0.1, page[axis] * 0.9, page[axis]);
  }
}

// Where the picture's top-left corner lies in the widget: centred when it is
// smaller, else where the scrolling puts it; always on whole pixels, so
// that each picture pixel covers whole screen pixels at whole factors.
void PictureOrigin(DravelloPictureView* view, double zoom, int* x, int* y) {
  int shown[2];
  ShownSize(view, zoom, &shown[0], &shown[1]);
  const int page[2] = {gtk_widget_get_width(GTK_WIDGET(view)), gtk_widget_get_height(GTK_WIDGET(view))};
  int origin[2];
  for (int axis = 0; axis < 2; ++axis) {
    // Without an adjustment there is no scroll position, so a larger picture is centred too: 500
    // in a page of 400 starts at -50. With one, a scroll value of 120.4 gives -120.
    if (shown[axis] <= page[axis] || view->adjustment[axis] == nullptr)
      origin[axis] = (page[axis] - shown[axis]) / 2;
    else
      origin[axis] = -static_cast<int>(round(gtk_adjustment_get_value(view->adjustment[axis])));
  }
  *x = origin[0];
  *y = origin[1];
}

// Describes one tile of 16 x 16, two squares each way, and has the renderer repeat it over the
// area. The tile starts at the area's corner, so once the picture reaches past the top left of the
// widget the pattern stays still while the picture scrolls over it.
void AppendCheckerboard(GtkSnapshot* snapshot, const graphene_rect_t* area) {
  const float square = 8;
  const GdkRGBA light = {0.80f, 0.80f, 0.80f, 1};
  const GdkRGBA dark = {0.60f, 0.60f, 0.60f, 1};
  graphene_rect_t tile = GRAPHENE_RECT_INIT(area->origin.x, area->origin.y, 2 * square, 2 * square);
  gtk_snapshot_push_repeat(snapshot, area, &tile);
  graphene_rect_t part = GRAPHENE_RECT_INIT(area->origin.x, area->origin.y, 2 * square, 2 * square);
  // Light fills the whole tile; the two dark squares, top right and bottom left, then go over it.
  gtk_snapshot_append_color(snapshot, &light, &part);
  part = GRAPHENE_RECT_INIT(area->origin.x + square, area->origin.y, square, square);
  gtk_snapshot_append_color(snapshot, &dark, &part);
  part = GRAPHENE_RECT_INIT(area->origin.x, area->origin.y + square, square, square);
  gtk_snapshot_append_color(snapshot, &dark, &part);
  gtk_snapshot_pop(snapshot);
}

void Snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(widget);
  if (view->surface == nullptr) return;
  const double zoom = ZoomInForce(view);
  int x, y, shownWidth, shownHeight;
  PictureOrigin(view, zoom, &x, &y);
  ShownSize(view, zoom, &shownWidth, &shownHeight);
  // What of the picture is in view.
  const int left = x > 0 ? x : 0;
  const int top = y > 0 ? y : 0;
  // A picture shown 640 wide from x = -120 in a widget 400 wide ends at 520, so the part in view
  // runs from 0 to 400.
  const int right = MIN(x + shownWidth, gtk_widget_get_width(widget));
  const int bottom = MIN(y + shownHeight, gtk_widget_get_height(widget));
  // Nothing is left to draw, as in a widget without a size.
  if (right <= left || bottom <= top) return;
  const graphene_rect_t visible =
      GRAPHENE_RECT_INIT(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                         static_cast<float>(bottom - top));
  // Comes before the picture, which must cover it where it is opaque.
  if (view->transparency && view->checkerboard) AppendCheckerboard(snapshot, &visible);
#if GTK_CHECK_VERSION(4, 10, 0)
  gtk_snapshot_push_clip(snapshot, &visible);
  // The exact size, not ShownSize's rounded one, which would stretch the picture a little: 5 x 3
  // at 0.5 is drawn as 2.5 x 1.5, not 3 x 2.
  const graphene_rect_t whole = GRAPHENE_RECT_INIT(static_cast<float>(x), static_cast<float>(y),
                                                   static_cast<float>(view->pixels.width * zoom),
                                                   static_cast<float>(view->pixels.height * zoom));
  gtk_snapshot_append_scaled_texture(snapshot, view->texture, GSK_SCALING_FILTER_NEAREST, &whole);
  gtk_snapshot_pop(snapshot);
#else
  // GTK 4.8 scales textures smoothly only: cairo draws the part in view,
  // each pixel the nearest picture pixel.
  cairo_t* cairo = gtk_snapshot_append_cairo(snapshot, &visible);
  // The clip is in widget coordinates, so it has to be set before the translation and the scale.
  cairo_rectangle(cairo, left, top, right - left, bottom - top);
  cairo_clip(cairo);
  cairo_translate(cairo, x, y);
  cairo_scale(cairo, zoom, zoom);
  cairo_set_source_surface(cairo, view->surface, 0, 0);
  // The filter belongs to the source pattern, so it can only be set once the surface is the
  // source.
  cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
  cairo_paint(cairo);
  cairo_destroy(cairo);
#endif
}

// Neither side depends on the other, so the size offered for the other direction is ignored. The
// minimum of 0 lets the widget become smaller than its picture, which is then reduced or scrolled.
// Without a picture the natural size is 0 too.
void Measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int*, int*) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(widget);
  *minimum = 0;
  const int side = orientation == GTK_ORIENTATION_HORIZONTAL ? view->pixels.width : view->pixels.height;
  // A gallery's picture asks for its zoomed size; a large one for its own.
  *natural = view->largestFit > 0 ? static_cast<int>(side * view->largestFit) : side;
}

gboolean ReportZoom(gpointer data) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(data);
  // Cleared before the callback runs: if that changes the zoom again, ReportZoomLater must be able
  // to queue a new call.
  view->reportSource = 0;
  const double zoom = ZoomInForce(view);
  // Compares with the last zoom told, so a change that was undone in the meantime is not reported.
  // Without a listener reportedZoom stays as it was, and a later report still goes out.
  if (zoom != view->reportedZoom && view->zoomChanged != nullptr) {
    view->reportedZoom = zoom;
    view->zoomChanged(view->zoomContext);
  }
  return G_SOURCE_REMOVE;
}

// Tells of a new zoom after the layout in progress (what hears of it may
// change other widgets' sizes).
void ReportZoomLater(DravelloPictureView* view) {
  // Several changes before the idle call end in one report of the last zoom. The source holds no
  // reference to the view, so Dispose has to remove it.
  if (view->reportSource == 0) view->reportSource = g_idle_add(ReportZoom, view);
}

void SizeAllocate(GtkWidget* widget, int, int, int) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(widget);
  // At a fixed zoom too, a new size moves the scroll limits.
  ConfigureAdjustments(view);
  // At fit the zoom follows the size.
  if (view->fit) ReportZoomLater(view);
}

// Call it after `fit`, `zoom` or the picture has been set, since what it calls reads them through
// ZoomInForce.
void ZoomChanged(DravelloPictureView* view) {
  ConfigureAdjustments(view);
  gtk_widget_queue_draw(GTK_WIDGET(view));
  ReportZoomLater(view);
}

// Sets the zoom, keeping the picture's point under (x, y) of the widget
// where it is.
void ZoomAround(DravelloPictureView* view, double zoom, double x, double y) {
  if (zoom > kLargestZoom) zoom = kLargestZoom;
  if (zoom < 1 / kLargestZoom) zoom = 1 / kLargestZoom;
  // The old zoom and origin must be read before `fit` and `zoom` change, or the point under (x, y)
  // is lost.
  const double before = ZoomInForce(view);
  int originX, originY;
  PictureOrigin(view, before, &originX, &originY);
  // The point in picture pixels: at zoom 2 with the origin at -100, x = 300 lies over picture
  // pixel 200.
  const double pictureX = (x - originX) / before;
  const double pictureY = (y - originY) / before;
  view->fit = false;
  view->zoom = zoom;
  // Has to come before the new positions are set, because gtk_adjustment_set_value clamps to the
  // range, which still belongs to the old zoom here.
  ConfigureAdjustments(view);
  // The scroll position that puts the point back under (x, y): pixel 200 at zoom 3 lies at 600,
  // and less 300 that is 300. Along an axis where the picture fits, the value is clamped to 0 and
  // the picture is centred instead.
  const double wanted[2] = {pictureX * zoom - x, pictureY * zoom - y};
  for (int axis = 0; axis < 2; ++axis)
    if (view->adjustment[axis] != nullptr) gtk_adjustment_set_value(view->adjustment[axis], wanted[axis]);
  ZoomChanged(view);
}

// The next zoom step up or down from `zoom`: whole factors from 1 up,
// 1/2, 1/3, 1/4, ... below.
double StepFrom(double zoom, bool up) {
  if (zoom >= 1) {
    // From 3 this goes to 4 or 2, from 2.5 to 3 or 2, and down from 1 to 1/2. The 1e-9 keeps a
    // rounding error from counting as a step of its own.
    const double whole = up ? floor(zoom + 1e-9) + 1 : ceil(zoom - 1e-9) - 1;
    return whole >= 1 ? whole : 0.5;
  }
  // Below 1 the steps count in parts: 0.4 is 2.5 parts, so up gives 2 (1/2) and down gives 3
  // (1/3). Up from 1/2 gives 1.
  const double parts = 1 / zoom;
  const double next = up ? ceil(parts - 1e-9) - 1 : floor(parts + 1e-9) + 1;
  return next <= 1 ? 1 : 1 / next;
}

gboolean OnScroll(GtkEventControllerScroll* controller, double, double dy, gpointer data) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(data);
  const GdkModifierType state =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  // FALSE passes the event on, so that plain scrolling still reaches the scrolled window around
  // the view.
  if ((state & GDK_CONTROL_MASK) == 0 || view->surface == nullptr || view->largestFit > 0) return FALSE;
  double x = gtk_widget_get_width(GTK_WIDGET(view)) / 2.0;
  double y = gtk_widget_get_height(GTK_WIDGET(view)) / 2.0;
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
  if (event != nullptr) gdk_event_get_position(event, &x, &y);
  // The event's position is the surface's: into the widget's own.
  GtkNative* native = gtk_widget_get_native(GTK_WIDGET(view));
  double surfaceX = 0, surfaceY = 0;
  if (native != nullptr) {
    // The transform is where the native widget begins in its surface, for example inside a
    // window's shadow; it is taken off before translating to this widget.
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    double widgetX = 0, widgetY = 0;
    if (gtk_widget_translate_coordinates(GTK_WIDGET(native), GTK_WIDGET(view), x - surfaceX, y - surfaceY,
                                         &widgetX, &widgetY)) {
      x = widgetX;
      y = widgetY;
    }
  }
  // A Ctrl scroll without a vertical part changes nothing, but is still taken so that it does not
  // scroll the picture.
  if (dy == 0) return TRUE;
  // Only the sign of dy counts: negative, which is up, zooms in by one step.
  ZoomAround(view, StepFrom(ZoomInForce(view), dy < 0), x, y);
  return TRUE;
}

void OnPinchBegin(GtkGesture*, GdkEventSequence*, gpointer data) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(data);
  view->pinchStart = ZoomInForce(view);
}

void OnPinch(GtkGestureZoom* gesture, double scale, gpointer data) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(data);
  // The same pictures refuse a pinch as refuse Ctrl and the wheel.
  if (view->surface == nullptr || view->largestFit > 0) return;
  double x, y;
  if (!gtk_gesture_get_bounding_box_center(GTK_GESTURE(gesture), &x, &y)) {
    x = gtk_widget_get_width(GTK_WIDGET(view)) / 2.0;
    y = gtk_widget_get_height(GTK_WIDGET(view)) / 2.0;
  }
  // The scale counts from the start of the gesture, so it multiplies pinchStart and not the
  // present zoom. From 2, a scale of 1.6 gives 3.2 and then 3; a scale of 0.15 gives 0.3 and then
  // 1/3.
  double zoom = view->pinchStart * scale;
  // Whole factors above 1, so that pixels stay of equal size.
  zoom = zoom >= 1 ? round(zoom) : 1 / round(1 / zoom);
  // Many events round to the factor already in force. Skipping them also keeps a view at fit until
  // the pinch really reaches another zoom.
  if (zoom != ZoomInForce(view)) ZoomAround(view, zoom, x, y);
}

// The arrow keys scroll a picture larger than the view, and are left to
// the window otherwise (where they go through the files).
gboolean OnKey(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(data);
  if ((state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SHIFT_MASK)) != 0) return FALSE;
  int axis = -1;
  double direction = 0;
  switch (key) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      axis = 0, direction = -1;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      axis = 0, direction = 1;
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      axis = 1, direction = -1;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      axis = 1, direction = 1;
      break;
    default:
      return FALSE;
  }
  GtkAdjustment* adjustment = view->adjustment[axis];
  if (adjustment == nullptr) return FALSE;
  const double page = gtk_adjustment_get_page_size(adjustment);
  // ConfigureAdjustments makes the two equal when the picture fits along this axis; the key then
  // goes on to the window.
  if (gtk_adjustment_get_upper(adjustment) <= page) return FALSE;
  // The adjustment clamps the sum. At the edge nothing moves, but the key is still taken, so a
  // picture that can scroll does not give way to the next file.
  gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) +
                                           direction * gtk_adjustment_get_step_increment(adjustment));
  return TRUE;
}

// A redraw is enough, as Snapshot reads the scroll position afresh through PictureOrigin.
void OnAdjustmentChanged(GtkAdjustment*, gpointer data) { gtk_widget_queue_draw(GTK_WIDGET(data)); }

void SetAdjustment(DravelloPictureView* view, int axis, GtkAdjustment* adjustment) {
  if (view->adjustment[axis] == adjustment) return;
  if (view->adjustment[axis] != nullptr) {
    // Has to happen while the reference is still held; otherwise the old adjustment, which may
    // live on elsewhere, would keep calling this view.
    g_signal_handlers_disconnect_by_data(view->adjustment[axis], view);
    g_object_unref(view->adjustment[axis]);
  }
  // Null in place of an earlier adjustment gives the view an empty one of its own.
  if (adjustment == nullptr) adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
  // Takes over the floating reference of a new adjustment, or adds one to an adjustment owned
  // elsewhere. Either way the view holds one reference, given back above or in Dispose.
  view->adjustment[axis] = GTK_ADJUSTMENT(g_object_ref_sink(adjustment));
  g_signal_connect(adjustment, "value-changed", G_CALLBACK(OnAdjustmentChanged), view);
  ConfigureAdjustments(view);
}

void SetProperty(GObject* object, guint property, const GValue* value, GParamSpec* parameter) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(object);
  switch (property) {
    case kPropertyHAdjustment:
    case kPropertyVAdjustment:
      SetAdjustment(view, property == kPropertyHAdjustment ? 0 : 1,
                    GTK_ADJUSTMENT(g_value_get_object(value)));
      break;
    case kPropertyHPolicy:
    case kPropertyVPolicy:
      view->policy[property == kPropertyHPolicy ? 0 : 1] =
          static_cast<GtkScrollablePolicy>(g_value_get_enum(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, property, parameter);
  }
}

void GetProperty(GObject* object, guint property, GValue* value, GParamSpec* parameter) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(object);
  switch (property) {
    case kPropertyHAdjustment:
    case kPropertyVAdjustment:
      g_value_set_object(value, view->adjustment[property == kPropertyHAdjustment ? 0 : 1]);
      break;
    case kPropertyHPolicy:
    case kPropertyVPolicy:
      g_value_set_enum(value, view->policy[property == kPropertyHPolicy ? 0 : 1]);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, property, parameter);
  }
}

// GObject may run this more than once, so each step leaves 0 or null behind and is skipped the
// next time.
void Dispose(GObject* object) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(object);
  if (view->reportSource != 0) g_source_remove(view->reportSource);
  view->reportSource = 0;
  for (int axis = 0; axis < 2; ++axis) {
    if (view->adjustment[axis] == nullptr) continue;
    g_signal_handlers_disconnect_by_data(view->adjustment[axis], view);
    g_clear_object(&view->adjustment[axis]);
  }
  G_OBJECT_CLASS(dravello_picture_view_parent_class)->dispose(object);
}

void Finalize(GObject* object) {
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(object);
  ReleasePicture(view);
  // GObject frees the memory without running destructors, so this matches the placement new in
  // init.
  view->pixels.~PicturePixels();
  G_OBJECT_CLASS(dravello_picture_view_parent_class)->finalize(object);
}

}  // namespace

static void dravello_picture_view_class_init(DravelloPictureViewClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  object->dispose = Dispose;
  object->finalize = Finalize;
  // The four names are those that GtkScrollable requires; a scrolled window hands over its
  // adjustments through them.
  g_object_class_override_property(object, kPropertyHAdjustment, "hadjustment");
  g_object_class_override_property(object, kPropertyVAdjustment, "vadjustment");
  g_object_class_override_property(object, kPropertyHPolicy, "hscroll-policy");
  g_object_class_override_property(object, kPropertyVPolicy, "vscroll-policy");
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->snapshot = Snapshot;
  widget->measure = Measure;
  widget->size_allocate = SizeAllocate;
  gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_IMG);
  gtk_widget_class_set_css_name(widget, "picture");
}

static void dravello_picture_view_init(DravelloPictureView* view) {
  // Assigning to the member instead would treat raw memory as a constructed object.
  new (&view->pixels) PicturePixels{0, 0, nullptr, 0};
  view->checkerboard = true;
  view->fit = true;
  view->zoom = 1;
  view->reportedZoom = -1;
  gtk_widget_set_overflow(GTK_WIDGET(view), GTK_OVERFLOW_HIDDEN);
  GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  g_signal_connect(scroll, "scroll", G_CALLBACK(OnScroll), view);
  // The widget takes ownership of each controller, so none is released here.
  gtk_widget_add_controller(GTK_WIDGET(view), scroll);
  GtkGesture* pinch = gtk_gesture_zoom_new();
  g_signal_connect(pinch, "begin", G_CALLBACK(OnPinchBegin), view);
  g_signal_connect(pinch, "scale-changed", G_CALLBACK(OnPinch), view);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(pinch));
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKey), view);
  gtk_widget_add_controller(GTK_WIDGET(view), keys);
}

GtkWidget* PictureViewNew() { return GTK_WIDGET(g_object_new(DRAVELLO_TYPE_PICTURE_VIEW, nullptr)); }

void PictureViewShow(DravelloPictureView* view, const PicturePixels& pixels, bool transparency) {
  ReleasePicture(view);
  view->transparency = transparency;
  view->fit = true;
  if (pixels.pixels != nullptr) {
    // This copy shares ownership of the memory, which the surface needs for as long as it exists.
    view->pixels = pixels;
    // Four bytes a pixel and no padding between rows: 160 pixels take 640 bytes.
    const int stride = 4 * pixels.width;
    // Cairo neither copies nor owns the memory. On a little-endian machine its ARGB32 lies in
    // memory as blue, green, red, alpha, the same order as the texture's format below.
    view->surface = cairo_image_surface_create_for_data(pixels.pixels.get(), CAIRO_FORMAT_ARGB32,
                                                        pixels.width, pixels.height, stride);
    GBytes* bytes = BytesOf(pixels);
    view->texture = gdk_memory_texture_new(pixels.width, pixels.height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED,
                                           bytes, static_cast<gsize>(stride));
    // The texture has its own reference to the bytes by now.
    g_bytes_unref(bytes);
  }
  // The natural size follows the picture. The layout may still give the same size as before, so
  // ZoomChanged sees to the scroll range and the redraw.
  gtk_widget_queue_resize(GTK_WIDGET(view));
  ZoomChanged(view);
}

// The view keeps the reference; a caller that needs the texture beyond the next PictureViewShow
// must take its own.
GdkTexture* PictureViewTexture(DravelloPictureView* view) { return view->texture; }

void PictureViewSetCheckerboard(DravelloPictureView* view, bool checkerboard) {
  view->checkerboard = checkerboard;
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

void PictureViewSetLargestFitZoom(DravelloPictureView* view, double most) {
  view->largestFit = most;
  // Measure multiplies by this limit, so the widget has to be measured again. 0 takes the limit
  // away.
  gtk_widget_queue_resize(GTK_WIDGET(view));
}

void PictureViewZoom(DravelloPictureView* view, PictureZoomStep step) {
  if (view->surface == nullptr) return;
  const double x = gtk_widget_get_width(GTK_WIDGET(view)) / 2.0;
  const double y = gtk_widget_get_height(GTK_WIDGET(view)) / 2.0;
  switch (step) {
    case kZoomIn:
    case kZoomOut:
      ZoomAround(view, StepFrom(ZoomInForce(view), step == kZoomIn), x, y);
      break;
    case kZoomOriginal:
      ZoomAround(view, 1, x, y);
      break;
    // Fit has no point to hold in place, so it does not go through ZoomAround.
    case kZoomFit:
      view->fit = true;
      ZoomChanged(view);
      break;
  }
}

double PictureViewZoomFactor(DravelloPictureView* view) { return ZoomInForce(view); }

// There is one listener, and a new one replaces it. It is not called from here, and `context` must
// stay valid as long as it is set.
void PictureViewOnZoomChanged(DravelloPictureView* view, void (*changed)(void*), void* context) {
  view->zoomChanged = changed;
  view->zoomContext = context;
}
