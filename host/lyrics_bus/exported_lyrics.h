#pragma once

#include <gio/gio.h>

#include <memory>

#include "host/glib_handles.h"
#include "host/lyrics_bus/lyrics_state.h"
#include "host/result.h"

namespace mirl::lyrics_bus {

// The lyrics the window shows, exported as com.mirl.Lyrics1 at /com/mirl/Lyrics1 for panels and
// status bars, registered while this lives. It owns no bus name: the application's own name
// leads to it.
//
// GDBus asks for the properties in the main context that was the thread's default when this was
// registered; updates must come from that same thread.
class ExportedLyrics {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Registers the object on `connection`; fails when the path is taken there.
  static Result<std::unique_ptr<ExportedLyrics>> register_on(GDBusConnection* connection);

  ExportedLyrics(Passkey, GDBusConnection* connection);
  ExportedLyrics(const ExportedLyrics&) = delete;
  ExportedLyrics& operator=(const ExportedLyrics&) = delete;
  ExportedLyrics(ExportedLyrics&&) = delete;
  ExportedLyrics& operator=(ExportedLyrics&&) = delete;
  // Signals the empty state, then unregisters.
  ~ExportedLyrics();

  // Takes the whole new state and signals PropertiesChanged with the properties that changed,
  // Position never among them; an update that changes only the position signals nothing.
  void update(const LyricsState& state);

  [[nodiscard]] const LyricsState& state() const { return state_; }

 private:
  Result<bool> register_object();
  static GVariant* on_get_property(GDBusConnection* connection, const gchar* sender,
                                   const gchar* object_path, const gchar* interface_name,
                                   const gchar* property_name, GError** error, gpointer self);

  GObjectPtr<GDBusConnection> connection_;
  NodeInfoPtr node_;
  guint registration_ = 0;
  LyricsState state_;
};

}  // namespace mirl::lyrics_bus
