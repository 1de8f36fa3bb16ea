#pragma once

#include <gio/gio.h>

#include <memory>

// Owners for GLib, GObject and GIO handles, so that every early return lets go of them.
namespace mirl {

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
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
// Frees the pool without waiting: a worker stuck on a hung player must not hold up the exit.
struct ThreadPoolFree {
  void operator()(GThreadPool* pool) const { g_thread_pool_free(pool, TRUE, FALSE); }
};

// One strong reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
// Memory that GLib allocated for the caller, freed with g_free.
template <typename T>
using GOwned = std::unique_ptr<T, GFree>;
using CharPtr = GOwned<gchar>;
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using MainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;
using MainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GDBusNodeInfoUnref>;
using BytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using UriPtr = std::unique_ptr<GUri, GUriUnref>;
using ThreadPoolPtr = std::unique_ptr<GThreadPool, ThreadPoolFree>;

// Takes a reference the caller already holds.
template <typename T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own.
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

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

}  // namespace mirl
