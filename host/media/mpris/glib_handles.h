#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace mirl::media::mpris {

// Owners for the GLib handles this source holds, so every early return lets go of them.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
struct GMainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct GDBusNodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
struct GVariantBuilderUnref {
  void operator()(GVariantBuilder* builder) const { g_variant_builder_unref(builder); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using CharPtr = std::unique_ptr<gchar, GFree>;
using MainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;
using MainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GDBusNodeInfoUnref>;

// Takes a floating or full reference and owns it.
inline VariantPtr own_variant(GVariant* variant) {
  return VariantPtr(variant == nullptr ? nullptr : g_variant_ref_sink(variant));
}

// Collects a GError out-parameter: `call(..., error.out())`.
class ErrorSlot {
 public:
  GError** out() { return &raw_; }
  [[nodiscard]] bool failed() const { return raw_ != nullptr; }
  [[nodiscard]] const GError* get() const { return raw_; }
  ~ErrorSlot() {
    if (raw_ != nullptr) g_error_free(raw_);
  }
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ErrorSlot(ErrorSlot&&) = delete;
  ErrorSlot& operator=(ErrorSlot&&) = delete;

 private:
  GError* raw_ = nullptr;
};

}  // namespace mirl::media::mpris
