/*
 * Switches one GTK window between its normal form and a small frameless strip, and hands moving
 * and sizing by pointer to the window manager. The optional before_ is the state the methods
 * share: enter fills it, leave restores from it and empties it, and place, begin_move and
 * begin_resize take its absence to mean there is no strip. prepare_visual has to come first, since
 * enter later decides on transparency by comparing the window's visual with the screen's RGBA one.
 */
#include "host/shell/strip_window.h"

#include <array>
#include <utility>
#include <vector>

#include "host/app_config.h"

namespace mirl::shell {
namespace {

strip::Rect rect_of(const GdkRectangle& area) {
  return {.x = area.x, .y = area.y, .width = area.width, .height = area.height};
}

std::vector<strip::Rect> monitor_areas(GdkDisplay* display) {
  std::vector<strip::Rect> areas;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    areas.push_back(rect_of(area));
  }
  return areas;
}

// The work area of the monitor the window is on, or of the first monitor before it is shown.
strip::Rect window_work_area(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor = surface != nullptr ? gdk_display_get_monitor_at_window(display, surface)
                                           : gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  // With no monitor to ask, the area stays at zero in both position and size, and the caller gets
  // that.
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return rect_of(area);
}

bool is_above(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realised has no GdkWindow and so no state to read; it counts as not
  // above.
  return surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ABOVE) != 0;
}

void set_min_size(GtkWindow* window, int width, int height) {
  GdkGeometry limits{};
  limits.min_width = width;
  limits.min_height = height;
  // Only the minimum size is flagged, so GTK ignores the zeroed fields of the struct.
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
}

constexpr std::array<std::pair<std::string_view, GdkWindowEdge>, 8> edges{{
    {"nw", GDK_WINDOW_EDGE_NORTH_WEST},
    {"n", GDK_WINDOW_EDGE_NORTH},
    {"ne", GDK_WINDOW_EDGE_NORTH_EAST},
    {"w", GDK_WINDOW_EDGE_WEST},
    {"e", GDK_WINDOW_EDGE_EAST},
    {"sw", GDK_WINDOW_EDGE_SOUTH_WEST},
    {"s", GDK_WINDOW_EDGE_SOUTH},
    {"se", GDK_WINDOW_EDGE_SOUTH_EAST},
}};

// Where the pointer is on the screen now: the move or size starts from there.
std::pair<int, int> pointer_position(GtkWindow* window) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0;
  int y = 0;
  // Without a seat or pointer the answer stays 0, 0.
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

constexpr int primary_button = 1;

}  // namespace

StripWindow::StripWindow(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {}

void StripWindow::prepare_visual(GtkWindow* window) {
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
  if (visual != nullptr && gdk_screen_is_composited(screen) != FALSE) {
    gtk_widget_set_visual(GTK_WIDGET(window), visual);
  }
}

nlohmann::ordered_json StripWindow::enter(const std::optional<strip::Rect>& stored) {
  // Entering again while already a strip keeps the first snapshot. A second one would record the
  // strip's own frameless form, and leave would then restore that.
  if (!before_) {
    before_ = Before{.decorated = gtk_window_get_decorated(window_) != FALSE,
                     .above = is_above(window_),
                     .skip_taskbar = gtk_window_get_skip_taskbar_hint(window_) != FALSE,
                     .place = current_place()};
  }
  const auto chosen =
      strip::choose_place(stored, monitor_areas(gtk_widget_get_display(GTK_WIDGET(window_))),
                          window_work_area(window_));
  // The minimum changes before the resize because GTK holds a requested size to the hints in
  // force; the normal window's minimum could keep the strip bigger than chosen.
  set_min_size(window_, strip::min_width, strip::min_height);
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_skip_taskbar_hint(window_, TRUE);
  gtk_window_set_keep_above(window_, TRUE);
  gtk_window_resize(window_, chosen.width, chosen.height);
  gtk_window_move(window_, chosen.x, chosen.y);
  const bool transparent = transparent_possible();
  set_see_through(transparent);
  // A window manager may give the focus away while it takes the frame off; the user asked for
  // the strip, so it keeps the keyboard (Escape leaves it).
  gtk_window_present(window_);
  // This is the place asked for, not one read back: the window manager acts on the requests later
  // and may adjust them. place() reads the current one.
  auto answer = strip::place_json(chosen);
  answer["transparent"] = transparent;
  return answer;
}

void StripWindow::leave() {
  if (!before_) return;
  const Before before = *before_;
  // Cleared once copied, so a second leave does nothing and place() answers null from here on.
  before_.reset();
  set_see_through(false);
  set_min_size(window_, config::window.min_width, config::window.min_height);
  gtk_window_set_keep_above(window_, before.above ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(window_, before.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_decorated(window_, before.decorated ? TRUE : FALSE);
  gtk_window_resize(window_, before.place.width, before.place.height);
  gtk_window_move(window_, before.place.x, before.place.y);
  gtk_window_present(window_);
}

nlohmann::ordered_json StripWindow::place() const {
  // nullptr becomes a JSON null.
  if (!before_) return nullptr;
  return strip::place_json(current_place());
}

void StripWindow::begin_move() {
  if (!before_) return;
  const auto [x, y] = pointer_position(window_);
  gtk_window_begin_move_drag(window_, primary_button, x, y, GDK_CURRENT_TIME);
}

Result<bool> StripWindow::begin_resize(std::string_view edge) {
  const auto* found =
      std::ranges::find(edges, edge, &std::pair<std::string_view, GdkWindowEdge>::first);
  // The name is checked before the strip state, so "top" is a Failure even when there is no strip.
  // A known name such as "ne" answers false without a strip and true once the drag has been
  // requested.
  if (found == edges.end())
    return Failure{"The strip has no edge named " + std::string(edge) + "."};
  if (!before_) return false;
  const auto [x, y] = pointer_position(window_);
  gtk_window_begin_resize_drag(window_, found->second, primary_button, x, y, GDK_CURRENT_TIME);
  return true;
}

// GTK reports these values in the form gtk_window_move and gtk_window_resize accept, so leave can
// hand a saved place straight back.
strip::Rect StripWindow::current_place() const {
  strip::Rect place;
  gtk_window_get_position(window_, &place.x, &place.y);
  gtk_window_get_size(window_, &place.width, &place.height);
  return place;
}

bool StripWindow::transparent_possible() const {
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
  // Compositing alone is not enough: the window must also have received the RGBA visual. If the
  // screen has none, the right side is null and the comparison fails.
  return gdk_screen_is_composited(screen) != FALSE &&
         gtk_widget_get_visual(GTK_WIDGET(window_)) == gdk_screen_get_rgba_visual(screen);
}

// The page paints the strip's own background; the window and the view beneath it step aside.
void StripWindow::set_see_through(bool see_through) {
  const char* clear_class = "mirl-see-through";
  for (GtkWidget* widget : {GTK_WIDGET(window_), GTK_WIDGET(view_)}) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    see_through ? gtk_style_context_add_class(style, clear_class)
                : gtk_style_context_remove_class(style, clear_class);
  }
  // Scales 0 to 255 channels to the 0.0 to 1.0 that GdkRGBA expects, so 51 becomes 0.2. As a
  // double it also rules out integer division, which would turn 51 into 0.
  constexpr double channel = 255.0;
  const GdkRGBA colour{config::window.red / channel, config::window.green / channel,
                       config::window.blue / channel, see_through ? 0.0 : 1.0};
  webkit_web_view_set_background_color(view_, &colour);
}

}  // namespace mirl::shell
