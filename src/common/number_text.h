// The two decimal conversions of script arguments and definition lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hotaru {

// Strict: an optional sign and one or more digits, nothing else (no blanks), within 32 bits.
// nullopt for anything else, the empty text included.
std::optional<int32_t> ParseStrictInt(std::string_view text);

// Lenient: leading blanks (space, tab), an optional sign, then digits up to the first other
// byte; 0 when there are no digits. Wraps at 32 bits like the calculator.
int32_t ParseLenientInt(std::string_view text);

}  // namespace hotaru
