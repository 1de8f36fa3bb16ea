// The demo player's metadata as any MPRIS client reads it from the bus.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/glib_handles.h"
#include "host/testing/bus_fixture.h"

namespace mirl::demo {
namespace {

using test_support::DemoPlayerProcess;

const bool bus_installed = (test_support::use_private_session_bus(), true);

// The player's Metadata as the Properties interface answers it.
VariantPtr metadata_of(const DemoPlayerProcess& player) {
  ErrorSlot error;
  const VariantPtr reply(g_dbus_connection_call_sync(
      test_support::test_connection(), player.bus_name().c_str(), "/org/mpris/MediaPlayer2",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", "Metadata"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, error.out()));
  EXPECT_TRUE(reply) << (error.failed() ? error.get()->message : "");
  if (!reply) return nullptr;
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  return VariantPtr(boxed);
}

std::optional<std::string> url_in(GVariant* metadata) {
  const VariantPtr url(g_variant_lookup_value(metadata, "xesam:url", G_VARIANT_TYPE_STRING));
  if (!url) return std::nullopt;
  return g_variant_get_string(url.get(), nullptr);
}

TEST(DemoPlayerTest, ReportsTheTracksUrlExactlyAsGiven) {
  for (const std::string url : {"file:///music/My%20Song%20%C3%96.flac", "https://example.com/x"}) {
    const DemoPlayerProcess player({"--name", "withurl", "--title", "Song", "--url", url});
    ASSERT_TRUE(player.ready());
    const auto metadata = metadata_of(player);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(url_in(metadata.get()), url);
  }
}

TEST(DemoPlayerTest, WithoutAUrlTheMetadataHasNone) {
  const DemoPlayerProcess player({"--name", "withouturl", "--title", "Song"});
  ASSERT_TRUE(player.ready());
  const auto metadata = metadata_of(player);
  ASSERT_TRUE(metadata);
  EXPECT_EQ(url_in(metadata.get()), std::nullopt);
  const VariantPtr title(g_variant_lookup_value(metadata.get(), "xesam:title", nullptr));
  EXPECT_TRUE(title);
}

}  // namespace
}  // namespace mirl::demo
