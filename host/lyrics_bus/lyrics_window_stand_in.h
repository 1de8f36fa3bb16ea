#pragma once

// Test support: stands in for a running window. On a thread of its own, with a connection of
// its own to the session bus, it owns the application's bus name and exports the lyrics, so the
// test's thread is free to block on a client or a child process.

#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "host/glib_handles.h"
#include "host/lyrics_bus/exported_lyrics.h"
#include "host/lyrics_bus/lyrics_state.h"

namespace mirl::lyrics_bus::test_support {

class LyricsWindowStandIn {
 public:
  // `now` exports the object before the name is owned; `later` only owns the name, as the
  // application does before its window is built, and leaves exporting to export_lyrics().
  enum class Export { now, later };

  explicit LyricsWindowStandIn(Export when = Export::now);
  LyricsWindowStandIn(const LyricsWindowStandIn&) = delete;
  LyricsWindowStandIn& operator=(const LyricsWindowStandIn&) = delete;
  LyricsWindowStandIn(LyricsWindowStandIn&&) = delete;
  LyricsWindowStandIn& operator=(LyricsWindowStandIn&&) = delete;
  // Gives up the name and closes the connection, so followers see the window go.
  ~LyricsWindowStandIn();

  // True once the bus lists the name as owned.
  [[nodiscard]] bool ready() const { return owned_; }

  // Registers the object; a failure is a test failure.
  void export_lyrics();
  // Unregisters it again, keeping the name.
  void withdraw_lyrics();
  void update(const LyricsState& state);

 private:
  // Runs `work` on the stand-in's thread and waits for it.
  void run_on_thread(const std::function<void()>& work);

  MainContextPtr context_;
  MainLoopPtr loop_;
  std::thread thread_;
  std::atomic<bool> owned_{false};
  // Used on the stand-in's thread only.
  GObjectPtr<GDBusConnection> connection_;
  guint owner_id_ = 0;
  std::unique_ptr<ExportedLyrics> exported_;
};

}  // namespace mirl::lyrics_bus::test_support
