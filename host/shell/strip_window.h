#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "host/result.h"
#include "host/strip_placement.h"

namespace mirl::shell {

// The window as a lyric strip: undecorated, above every other window, out of the taskbar and
// small, over a transparent background where the screen composites. Leaving gives back the
// size, place, decorations and on-top state the window had.
class StripWindow {
 public:
  // Both are owned by GTK for as long as the window lives; the strip never outlives it.
  StripWindow(GtkWindow* window, WebKitWebView* view);

  // Gives the window an RGBA visual where the screen composites, so the strip can be see-through.
  // Must run before the window is realised.
  static void prepare_visual(GtkWindow* window);

  // Turns the window into the strip at the stored place, or at the default one when that place
  // is missing or off every monitor. Answers {"x", "y", "width", "height", "transparent"}.
  nlohmann::ordered_json enter(const std::optional<strip::Rect>& stored);
  // Back to the window as it was; nothing when it is no strip.
  void leave();
  // Where the strip is now, {"x", "y", "width", "height"}, or null when it is no strip.
  [[nodiscard]] nlohmann::ordered_json place() const;
  // Lets the window manager move the strip with the pointer, from where the pointer is now.
  void begin_move();
  // Lets the window manager size the strip from one of its edges ("n", "ne", "e", … "nw").
  Result<bool> begin_resize(std::string_view edge);

 private:
  struct Before {
    bool decorated = true;
    bool above = false;
    bool skip_taskbar = false;
    strip::Rect place;
  };

  [[nodiscard]] strip::Rect current_place() const;
  [[nodiscard]] bool transparent_possible() const;
  void set_see_through(bool see_through);

  GtkWindow* window_;
  WebKitWebView* view_;
  std::optional<Before> before_;
};

}  // namespace mirl::shell
