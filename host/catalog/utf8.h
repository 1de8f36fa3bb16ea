#pragma once

#include <string_view>

namespace mirl::catalog {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF and no sequence cut short. A NUL byte is well-formed and passes; GLib's validator
// refuses it whenever a length is given, which would turn a sound catalog text into a failure.
bool is_valid_utf8(std::string_view text);

}  // namespace mirl::catalog
