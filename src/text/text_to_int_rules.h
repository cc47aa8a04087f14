// Reading a whole number from a field's text: the one way the program turns text into a number.
// The code-page-936 text first has its full-width forms folded (A3A1..A3FE to the ASCII byte
// 0x80 lower, A1A1 to a space, A1AB to '~', A1EE and A1EF to '*'; a lead byte with nothing after
// it is dropped). Then leading white space (0x09..0x0D, 0x20) is skipped, one sign is taken and
// decimal digits are accumulated in 32-bit arithmetic that wraps; a minus negates at the end.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvaro {

// Gives the signed 32-bit number at the start of the text, or 0 when it starts with no digits.
int32_t TextToInt(std::string_view gbk);

}  // namespace kelvaro
