#pragma once

#include <webkit2/webkit2.h>

#include <array>
#include <memory>

#include "host/glib_handles.h"

namespace mirl::shell {

// When WebKit's web process gives memory back, as fractions of a limit. WebKit checks the
// process's footprint every `poll_seconds`: above `conservative` × limit it releases what it
// counts as non-critical memory (caches), above `strict` × limit critical memory as well. The page
// animates for hours, so what a frame leaves behind must not wait for the defaults, which scale
// with the machine's memory and rarely act.
struct WebMemoryPolicy {
  unsigned limit_mib;
  double conservative;
  double strict;
  double poll_seconds;
};

// On a software renderer the page's web process holds 250–280 MiB of its own, so the
// non-critical release runs at every check, every 10 s, and the full one above
// 325 MiB. In a 10-minute soak this ended 48 MiB lower and grew half as fast, at the same CPU
// time; a lower strict fraction gained nothing. No kill threshold: a process over the limit is
// never ended for it.
inline constexpr WebMemoryPolicy web_memory{500, 0.33, 0.65, 10.0};

struct MemoryPressureSettingsFree {
  void operator()(WebKitMemoryPressureSettings* settings) const {
    webkit_memory_pressure_settings_free(settings);
  }
};

using MemoryPressureSettingsPtr =
    std::unique_ptr<WebKitMemoryPressureSettings, MemoryPressureSettingsFree>;

MemoryPressureSettingsPtr make_memory_pressure_settings(const WebMemoryPolicy& policy);

// The web context's construct-only property that carries the settings.
inline constexpr const char* memory_pressure_property = "memory-pressure-settings";

// An environment variable the app's web processes read when they start.
struct ProcessVariable {
  const char* name;
  const char* value;
};

// How many malloc arenas the app's processes keep, and the same as the web processes read it.
inline constexpr int malloc_arenas = 2;
static_assert(malloc_arenas > 0 && malloc_arenas < 10, "written as one digit");
inline constexpr std::array<char, 2> malloc_arenas_text{static_cast<char>('0' + malloc_arenas),
                                                        '\0'};

inline constexpr std::array<ProcessVariable, 2> web_process_variables{{
    // WebKit paints the page's layers with Skia on worker threads, each with a GL context of its
    // own, in which the GL driver compiles and keeps every shader Skia uses. A page this small
    // gains nothing from them: with the web process painting on its main thread instead, it held
    // 70 MiB less (377 against 305 MiB PSS under llvmpipe) and drew as many frames.
    {"WEBKIT_SKIA_GPU_PAINTING_THREADS", "0"},
    // The GL driver's and the compositor's threads each got a malloc arena of their own, and
    // what the frames freed stayed spread over them. Two arenas give more of it back: 10-minute
    // soaks grew 0–1.9 MiB a minute with them, 1.3–1.9 with glibc's sixteen, at the same frame
    // cost; the runs spread widely either way.
    {"MALLOC_ARENA_MAX", malloc_arenas_text.data()},
}};

// Where the kernel lists the machine's graphics devices; a render node (renderD…) among them is
// what hardware GL drives.
inline constexpr const char* graphics_device_folder = "/dev/dri";

// Whether `folder` holds a render node.
bool has_render_node(const char* folder);

// Without a render node GL is Mesa's software renderer, and WebKit's painting of the page's
// layers through it keeps, besides the textures, every Skia shader LLVM compiled for it and
// their buffers. Painted by Skia on the CPU instead, and on the web process's main thread as
// the GPU painting is, the web process held 30 MiB less anonymous memory (190 against
// 220–222 MiB) at the same CPU time; the CPU painting threads alone cost 12 MiB of it. On a GPU,
// WebKit's own choice stands.
inline constexpr std::array<ProcessVariable, 2> software_gl_variables{{
    {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
    {"WEBKIT_SKIA_CPU_PAINTING_THREADS", "0"},
}};

// Without a render node WebKit also composites the page's layers through Mesa's software GL,
// which holds every layer twice (its raster and its texture) and recomposites the window on
// each frame the stage draws. Drawn without compositing, into one backing store, the web
// processes held about 45 MiB less anonymous memory and the app took a third less CPU while
// words played (0.63 against 0.93 CPU s/s), at as many frames. WebKit reads either switch in the
// app's own process; the user's choice of one keeps it from being set.
inline constexpr ProcessVariable software_compositing_variable{"WEBKIT_DISABLE_COMPOSITING_MODE",
                                                               "1"};
inline constexpr const char* forced_compositing_name = "WEBKIT_FORCE_COMPOSITING_MODE";

// Gives the web processes the app starts `web_process_variables`, each unless the user set it;
// where `render_node` is false, `software_compositing_variable` unless the user chose either
// switch, and `software_gl_variables` unless the user chose the painting (the threads again
// unless the user set them),
// and the host's own malloc the same limit of `malloc_arenas` unless the user set one. The host's
// lookups and cover loads run on pool threads that come and go, and glibc gave each new one an
// arena of its own, up to eight per core, where what it freed stayed: in a 10-minute soak the
// host's arenas grew from 6 to 12 MiB; with two they stayed under 2 MiB for 30 minutes.
// Environment writes race with other threads' reads, and malloc takes a limit only before a
// second thread allocates, so this runs before any thread starts.
void choose_web_process_environment(bool render_node);

// The same for this machine's graphics devices.
void choose_web_process_environment();

// The web context whose web processes follow the policy.
GObjectPtr<WebKitWebContext> make_web_context(WebKitWebsiteDataManager* data,
                                              const WebMemoryPolicy& policy);

}  // namespace mirl::shell
