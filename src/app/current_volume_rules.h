// When the once-a-second refresh of 当前 leaves the field alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvaro {

// Whether the refresh leaves 当前's text, caret and selection as they are, given the volume
// read (0..100, or -1 when it is not known). It does when the text is the volume's decimal
// text. While the user is typing in the field, it also does when the text sets that volume
// (what the field's handler makes of it: "", "-", "05" and "-20" set 0, 5 and 0), and
// whenever the volume is not known: nothing typed is replaced under the user's hands, least
// of all by -1. A text that sets another volume than the one read (volume keys, another
// program, another device) is never left: the field is to show the volume within a second.
bool RefreshLeavesField(std::string_view text, int32_t volume, bool userTyping);

}  // namespace kelvaro
