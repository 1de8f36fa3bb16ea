#include "host/lyrics_bus/exported_lyrics.h"

#include <string>
#include <utility>

#include "host/lyrics_bus/lyrics_bus_names.h"
#include "host/lyrics_bus/lyrics_properties.h"

namespace mirl::lyrics_bus {
namespace {

// Position is left out of PropertiesChanged on purpose (it moves every frame): the annotation
// tells generated clients to read it on demand.
constexpr const char* introspection_xml = R"(
<node>
  <interface name="com.mirl.Lyrics1">
    <property name="CurrentLine" type="s" access="read"/>
    <property name="NextLine" type="s" access="read"/>
    <property name="Translation" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Artist" type="s" access="read"/>
    <property name="Source" type="s" access="read"/>
    <property name="Playing" type="b" access="read"/>
    <property name="Position" type="d" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
  </interface>
</node>)";

}  // namespace

Result<std::unique_ptr<ExportedLyrics>> ExportedLyrics::register_on(GDBusConnection* connection) {
  auto exported = std::make_unique<ExportedLyrics>(Passkey{}, connection);
  const auto registered = exported->register_object();
  if (!registered.ok()) return Failure{registered.error()};
  return exported;
}

ExportedLyrics::ExportedLyrics(Passkey /*only register_on*/, GDBusConnection* connection)
    : connection_(retain(connection)) {}

ExportedLyrics::~ExportedLyrics() {
  if (registration_ == 0) return;
  // Listeners keep what they were told last, and the name that leads here may outlive this
  // object: telling them the lyrics are gone keeps a stale line off their bars.
  update(LyricsState{});
  g_dbus_connection_unregister_object(connection_.get(), registration_);
}

Result<bool> ExportedLyrics::register_object() {
  ErrorSlot error;
  node_.reset(g_dbus_node_info_new_for_xml(introspection_xml, error.out()));
  if (!node_)
    return Failure{std::string("The lyrics interface is malformed: ") + error.get()->message};
  static const GDBusInterfaceVTable vtable = {
      nullptr, &ExportedLyrics::on_get_property, nullptr, {}};
  registration_ = g_dbus_connection_register_object(
      connection_.get(), lyrics_object_path,
      g_dbus_node_info_lookup_interface(node_.get(), lyrics_interface), &vtable, this, nullptr,
      error.out());
  if (registration_ == 0) {
    return Failure{std::string("Could not export the lyrics: ") + error.get()->message};
  }
  return true;
}

void ExportedLyrics::update(const LyricsState& state) {
  auto next = bus_ready(state);
  const auto changed = signalled_changes(state_, next);
  state_ = std::move(next);
  if (changed.empty()) return;
  const auto values = some_lyrics_properties(state_, changed);
  // Nobody may be listening, and a closed connection only means nobody can: neither is an error.
  g_dbus_connection_emit_signal(
      connection_.get(), nullptr, lyrics_object_path, properties_interface, "PropertiesChanged",
      g_variant_new("(s@a{sv}@as)", lyrics_interface, values.get(), g_variant_new_strv(nullptr, 0)),
      nullptr);
}

GVariant* ExportedLyrics::on_get_property(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                          const gchar* /*object_path*/,
                                          const gchar* /*interface_name*/,
                                          const gchar* property_name, GError** error,
                                          gpointer self) {
  auto value = lyrics_property(static_cast<ExportedLyrics*>(self)->state_, property_name);
  if (!value) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s",
                property_name);
  }
  return value.release();
}

}  // namespace mirl::lyrics_bus
