#include "host/media/transport.h"

namespace mirl::media {

Result<bool> media_control(std::string_view /*id*/, std::string_view /*action*/) {
  return Failure{"Unsupported media action"};
}

Result<std::optional<std::string>> media_artwork(std::string_view /*id*/,
                                                 std::string_view /*title*/,
                                                 std::string_view /*artist*/,
                                                 std::string_view /*album*/) {
  return std::optional<std::string>{};
}

}  // namespace mirl::media
