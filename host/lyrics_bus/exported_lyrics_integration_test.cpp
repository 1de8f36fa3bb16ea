// The exported lyrics object on a private bus, read the way panels and status bars read it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/lyrics_bus/exported_lyrics.h"
#include "host/lyrics_bus/lyrics_bus_names.h"
#include "host/lyrics_bus/lyrics_properties.h"
#include "host/lyrics_bus/lyrics_window_stand_in.h"
#include "host/testing/bus_fixture.h"
#include "host/testing/programs.h"
#include "host/testing/wait_until.h"

namespace mirl::lyrics_bus {
namespace {

using mirl::test_support::test_connection;
using test_support::LyricsWindowStandIn;

// A constant at namespace scope is initialised before the tests run, so the private bus is in
// place before a test connects. The comma makes the value true whatever the call returns.
const bool bus_installed = (mirl::test_support::use_private_session_bus(), true);

// The translation is empty, so a step from the empty state to this one must not list Translation
// as changed.
const LyricsState first_line{
    .current_line = "Is this the real life?",
    .next_line = "Is this just fantasy?",
    .translation = "",
    .title = "Bohemian Rhapsody",
    .artist = "Queen",
    .source = "LRCLIB · LINE SYNC",
    .playing = true,
    .position = 1.5,
};

// Every property as GetAll answers it over the bus.
LyricsState read_over_the_bus() {
  ErrorSlot error;
  // Without auto start, a name that nobody owns gives an error instead of making the bus launch a
  // program for it.
  const VariantPtr reply(g_dbus_connection_call_sync(
      test_connection(), window_bus_name, lyrics_object_path, properties_interface, "GetAll",
      g_variant_new("(s)", lyrics_interface), G_VARIANT_TYPE("(a{sv})"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, error.out()));
  LyricsState state;
  // A failed read returns this marker, so it cannot pass for the empty state that a test may
  // expect.
  state.current_line = "<unread>";
  if (!reply) {
    ADD_FAILURE() << "GetAll: " << error.get()->message;
    return state;
  }
  const VariantPtr properties(g_variant_get_child_value(reply.get(), 0));
  // A property missing from the reply would keep its default after the reset below and could go
  // unnoticed, so the count is checked first.
  EXPECT_EQ(g_variant_n_children(properties.get()), 8U);
  state = {};
  apply_lyrics_properties(state, properties.get());
  return state;
}

// One PropertiesChanged as received: its interface, each changed property's value as GVariant
// prints it, and the invalidated names.
struct ChangeSignal {
  std::string interface;
  std::map<std::string, std::string> changed;
  std::vector<std::string> invalidated;
};

// Records the object's PropertiesChanged signals on the test's connection.
class SignalRecorder {
 public:
  SignalRecorder() {
    // The null sender matches any connection. The callback runs in the main context that is the
    // thread's default here, and only while that context is iterated, as next() does.
    subscription_ = g_dbus_connection_signal_subscribe(
        test_connection(), nullptr, properties_interface, "PropertiesChanged", lyrics_object_path,
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &SignalRecorder::on_signal, this, nullptr);
    // The bus handles one connection's messages in order: once it answers, it has the match rule.
    const VariantPtr reply(g_dbus_connection_call_sync(
        test_connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr));
  }
  // GDBus holds this object's address as callback data, so a copied or moved recorder would not be
  // the one that gets the signals.
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;
  SignalRecorder(SignalRecorder&&) = delete;
  SignalRecorder& operator=(SignalRecorder&&) = delete;
  // Without this, a later signal would be written into a destroyed recorder.
  ~SignalRecorder() { g_dbus_connection_signal_unsubscribe(test_connection(), subscription_); }

  // The next signal, waiting for it within a bound; an empty one when none came.
  ChangeSignal next() {
    // FALSE keeps each iteration from blocking, so control returns to wait_until and its bound
    // holds even when no signal comes.
    const bool came = mirl::test_support::wait_until([this] {
      g_main_context_iteration(nullptr, FALSE);
      return signals_.size() > taken_;
    });
    if (!came) {
      ADD_FAILURE() << "no PropertiesChanged came";
      return {};
    }
    return signals_[taken_++];
  }

 private:
  static void on_signal(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                        const gchar* /*path*/, const gchar* /*interface*/, const gchar* /*name*/,
                        GVariant* parameters, gpointer self) {
    const gchar* interface = nullptr;
    GVariantIter* changed = nullptr;
    GVariantIter* invalidated = nullptr;
    // "&s" borrows the string from `parameters`, while both iterators are allocated here and have
    // to be freed below.
    g_variant_get(parameters, "(&sa{sv}as)", &interface, &changed, &invalidated);
    ChangeSignal signal{.interface = interface, .changed = {}, .invalidated = {}};
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    // The loop call frees the value of the round before, so the body must neither release it nor
    // keep it. Leaving the loop early would leak the current one.
    while (g_variant_iter_loop(changed, "{&sv}", &name, &value)) {
      // FALSE leaves out type annotations: a string prints in quotes, as 'Queen', and a boolean as
      // plain true.
      const CharPtr printed(g_variant_print(value, FALSE));
      signal.changed[name] = printed.get();
    }
    const gchar* invalid = nullptr;
    while (g_variant_iter_loop(invalidated, "&s", &invalid))
      signal.invalidated.emplace_back(invalid);
    g_variant_iter_free(changed);
    g_variant_iter_free(invalidated);
    static_cast<SignalRecorder*>(self)->signals_.push_back(std::move(signal));
  }

  guint subscription_ = 0;
  std::vector<ChangeSignal> signals_;
  // Index of the next signal to hand out. Signals stay in the list, so one that arrives together
  // with an earlier one waits for its own next().
  std::size_t taken_ = 0;
};

TEST(ExportedLyricsTest, IntrospectionShowsTheReadOnlyInterface) {
  const LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  // gdbus looks at the object as an outside client and prints each property with its value, which
  // is still the default because no update was made.
  const auto result =
      mirl::test_support::run_program({"gdbus", "introspect", "--session", "--dest",
                                       window_bus_name, "--object-path", lyrics_object_path});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("interface com.mirl.Lyrics1 {"), std::string::npos) << result.out;
  for (const char* property :
       {"readonly s CurrentLine = ''", "readonly s NextLine = ''", "readonly s Translation = ''",
        "readonly s Title = ''", "readonly s Artist = ''", "readonly s Source = ''",
        "readonly b Playing = false", "readonly d Position = 0.0"}) {
    EXPECT_NE(result.out.find(property), std::string::npos) << property << "\n" << result.out;
  }
  // Position alone says that its changes are not signalled.
  const std::string unsignalled = "@org.freedesktop.DBus.Property.EmitsChangedSignal(\"false\")";
  const auto annotation = result.out.find(unsignalled);
  // The checks below use this as a position, so a missing annotation has to end the test here.
  ASSERT_NE(annotation, std::string::npos) << result.out;
  // gdbus prints an annotation ahead of its property, so a place after Playing and before Position
  // ties it to Position. The last search starts behind this match and must find no second one.
  EXPECT_LT(annotation, result.out.find("readonly d Position"));
  EXPECT_GT(annotation, result.out.find("readonly b Playing"));
  EXPECT_EQ(result.out.find("EmitsChangedSignal", annotation + unsignalled.size()),
            std::string::npos)
      << result.out;
}

TEST(ExportedLyricsTest, PropertiesFollowATrackAndThenALine) {
  LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  EXPECT_EQ(read_over_the_bus(), LyricsState{});
  // Created before the first update, so the first signal it hands out is the one for the track.
  SignalRecorder signals;

  window.update(first_line);
  EXPECT_EQ(read_over_the_bus(), first_line);
  const auto track = signals.next();
  EXPECT_EQ(track.interface, "com.mirl.Lyrics1");
  // Six of the eight properties are listed: Translation was empty before and after, and Position
  // is left out of signals.
  EXPECT_EQ(track.changed, (std::map<std::string, std::string>{
                               {"CurrentLine", "'Is this the real life?'"},
                               {"NextLine", "'Is this just fantasy?'"},
                               {"Title", "'Bohemian Rhapsody'"},
                               {"Artist", "'Queen'"},
                               {"Source", "'LRCLIB · LINE SYNC'"},
                               {"Playing", "true"},
                           }));
  EXPECT_TRUE(track.invalidated.empty());

  // The copy keeps title, artist, source and playing, so only the three texts set below are
  // signalled. The position goes from 1.5 to 4.25 and shows up only in the read.
  LyricsState second_line = first_line;
  second_line.current_line = "Is this just fantasy?";
  second_line.next_line = "Caught in a landslide";
  second_line.translation = "Ist das nur Fantasie?";
  second_line.position = 4.25;
  window.update(second_line);
  EXPECT_EQ(read_over_the_bus(), second_line);
  EXPECT_EQ(signals.next().changed, (std::map<std::string, std::string>{
                                        {"CurrentLine", "'Is this just fantasy?'"},
                                        {"NextLine", "'Caught in a landslide'"},
                                        {"Translation", "'Ist das nur Fantasie?'"},
                                    }));
}

TEST(ExportedLyricsTest, APositionOnlyOrUnchangedUpdateSignalsNothing) {
  LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  window.update(first_line);
  // Starts after the update to first_line, so the signal for that one is not among those the test
  // waits for.
  SignalRecorder signals;

  LyricsState later = first_line;
  later.position = 2.75;
  // The first call changes only the position and the second changes nothing at all.
  window.update(later);
  window.update(later);
  // The position is there to be read all the same.
  EXPECT_EQ(read_over_the_bus().position, 2.75);

  // Signals from one sender arrive in their order: the pause must be the very next one.
  LyricsState paused = later;
  paused.playing = false;
  paused.position = 3;
  window.update(paused);
  const auto pause = signals.next();
  // Playing stands alone although the position also went from 2.75 to 3. Had an earlier update
  // sent a signal, next() would have returned that one here.
  EXPECT_EQ(pause.changed, (std::map<std::string, std::string>{{"Playing", "false"}}));
  EXPECT_EQ(read_over_the_bus(), paused);
}

TEST(ExportedLyricsTest, WithdrawingTheObjectSignalsThatTheLyricsAreGone) {
  LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  LyricsState paused = first_line;
  // Already false before the withdrawal, so Playing does not change when the state becomes empty.
  paused.playing = false;
  window.update(paused);
  SignalRecorder signals;
  window.withdraw_lyrics();
  // The last signal is an ordinary update to the empty state, so it lists the five texts that were
  // filled and not Translation, which was empty.
  EXPECT_EQ(signals.next().changed, (std::map<std::string, std::string>{
                                        {"CurrentLine", "''"},
                                        {"NextLine", "''"},
                                        {"Title", "''"},
                                        {"Artist", "''"},
                                        {"Source", "''"},
                                    }));
}

TEST(ExportedLyricsTest, ExportsTextsTheBusCannotCarryAsReplacementCharacters) {
  LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  LyricsState raw = first_line;
  // The length 8 keeps the NUL and the four letters after it; without it the string would end at
  // "nul".
  raw.current_line = std::string("nul\0here", 8);
  // The byte 0xff never occurs in valid UTF-8, which D-Bus requires of its strings.
  raw.artist = "bad \xff byte";
  window.update(raw);
  const auto read = read_over_the_bus();
  // Each bad byte becomes one U+FFFD and the text around it stays whole.
  EXPECT_EQ(read.current_line, "nul\uFFFDhere");
  EXPECT_EQ(read.artist, "bad \uFFFD byte");
  EXPECT_EQ(read.title, first_line.title);
}

TEST(ExportedLyricsTest, OnePathHoldsOneObjectWhileItLives) {
  auto first = ExportedLyrics::register_on(test_connection());
  ASSERT_TRUE(first.ok()) << first.error();
  // The first object still holds the path on this same connection, so registering must fail and
  // leave the first one in place.
  const auto second = ExportedLyrics::register_on(test_connection());
  ASSERT_FALSE(second.ok());
  // Only the prefix is compared, as the rest of the message is GLib's own.
  EXPECT_TRUE(second.error().starts_with("Could not export the lyrics: ")) << second.error();
  // Destroying the first object unregisters it, which frees the path for the next attempt.
  first.value().reset();
  const auto again = ExportedLyrics::register_on(test_connection());
  EXPECT_TRUE(again.ok()) << (again.ok() ? "" : again.error());
}

}  // namespace
}  // namespace mirl::lyrics_bus
