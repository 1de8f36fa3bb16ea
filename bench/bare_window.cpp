// The baseline of the window benchmarks: a bare WebKitGTK window of Mirl's size showing an
// almost empty page, with nothing else. With --animate the page runs an empty animation-frame
// loop, the least any page that animates costs; with --webgl each frame also clears a
// window-sized WebGL canvas, the least any page costs whose pixels change every frame. With
// --sandbox the page runs in WebKit's bubblewrap sandbox, as Mirl's does, so that a reader can
// tell the sandbox's share of a start-up from the page's.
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
// Least work that still changes pixels on every frame: a window-sized WebGL canvas cleared to a
// new shade each frame, so the window is composited every frame as any animated page's is.
constexpr const char* webgl_page =
    "<!doctype html><title>bare</title><style>html,body{margin:0;height:100%;overflow:hidden}"
    "canvas{position:fixed;inset:0;width:100%;height:100%;z-index:-1}</style>"
    "<canvas></canvas><p>bare</p>"
    "<script>const canvas = document.querySelector('canvas');"
    "canvas.width = innerWidth; canvas.height = innerHeight;"
    "const gl = canvas.getContext('webgl2');"
    "requestAnimationFrame(function step(time) {"
    "  gl.clearColor(0.1, 0.2, 0.3 + 0.2 * Math.sin(time / 500), 1); gl.clear(gl.COLOR_BUFFER_BIT);"
    "  requestAnimationFrame(step);"
    "});</script>";

struct Options {
  const char* page = empty_page;
  bool sandbox = false;
};

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag(argv[i]);
    if (flag == "--animate") options.page = animated_page;
    if (flag == "--webgl") options.page = webgl_page;
    if (flag == "--sandbox") options.sandbox = true;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (gtk_init_check(&argc, &argv) == FALSE) {
    std::fputs("bare window: no display\n", stderr);
    return 1;
  }
  const Options options = read_options(argc, argv);
  // Before the view exists, so before its web process starts.
  if (options.sandbox)
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare WebKit");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), options.page, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
