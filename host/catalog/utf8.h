#pragma once

#include <string_view>

namespace mirl::catalog {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF and no sequence cut short.
bool is_valid_utf8(std::string_view text);

}  // namespace mirl::catalog
