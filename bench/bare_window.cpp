// The baseline of the window benchmarks: a bare WebKitGTK window of Mirl's size showing an
// almost empty page, with nothing else. With --animate the page runs an empty animation-frame
// loop, the least any page that animates costs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string_view>

namespace {

// One short line, so the first paint of the page counts as contentful like Mirl's does.
constexpr const char* empty_page = "<!doctype html><title>bare</title><p>bare</p>";
constexpr const char* animated_page =
    "<!doctype html><title>bare</title><p>bare</p>"
    "<script>requestAnimationFrame(function step() { requestAnimationFrame(step); });</script>";

}  // namespace

int main(int argc, char** argv) {
  if (gtk_init_check(&argc, &argv) == FALSE) {
    std::fputs("bare window: no display\n", stderr);
    return 1;
  }
  const bool animate = argc > 1 && std::string_view(argv[1]) == "--animate";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare WebKit");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), animate ? animated_page : empty_page, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
