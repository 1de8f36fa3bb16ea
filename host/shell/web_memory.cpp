#include "host/shell/web_memory.h"

#include <malloc.h>

#include <filesystem>
#include <system_error>

namespace mirl::shell {

MemoryPressureSettingsPtr make_memory_pressure_settings(const WebMemoryPolicy& policy) {
  MemoryPressureSettingsPtr settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), policy.limit_mib);
  // WebKit refuses a conservative fraction at or above the strict one in force and a strict one
  // at or below the conservative one, so the order depends on where the defaults lie.
  if (policy.conservative < webkit_memory_pressure_settings_get_strict_threshold(settings.get())) {
    webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), policy.conservative);
  }
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), policy.strict);
  webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), policy.conservative);
  webkit_memory_pressure_settings_set_poll_interval(settings.get(), policy.poll_seconds);
  return settings;
}

bool has_render_node(const char* folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_web_process_environment(bool render_node) {
  // glibc read the user's limit, if any, when the process started.
  if (g_getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, malloc_arenas);
  for (const auto& variable : web_process_variables) g_setenv(variable.name, variable.value, FALSE);
  if (!render_node && g_getenv(forced_compositing_name) == nullptr) {
    g_setenv(software_compositing_variable.name, software_compositing_variable.value, FALSE);
  }
  // The painting threads are the CPU painting's; beside a GPU painting the user asked for, none
  // of them made WebKit hold 420 MiB in its main heap.
  const auto& [painting, threads] = software_gl_variables;
  if (render_node || g_getenv(painting.name) != nullptr) return;
  g_setenv(painting.name, painting.value, TRUE);
  g_setenv(threads.name, threads.value, FALSE);
}

void choose_web_process_environment() {
  choose_web_process_environment(has_render_node(graphics_device_folder));
}

GObjectPtr<WebKitWebContext> make_web_context(WebKitWebsiteDataManager* data,
                                              const WebMemoryPolicy& policy) {
  const auto pressure = make_memory_pressure_settings(policy);
  return adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      memory_pressure_property, pressure.get(), nullptr)));
}

}  // namespace mirl::shell
