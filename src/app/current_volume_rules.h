// When the once-a-second refresh of 当前 leaves the field alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvaro {

// Whether 当前's text already shows the volume read (0..100, or -1 when it is not known), so
// that the refresh leaves the text, the caret and the selection as they are. It does when
// the text is the volume's decimal text; and, while the user is typing in the field, when
// the text sets that volume (what the field's handler makes of it: "", "-", "05" and "-20"
// set 0, 5 and 0), so that nothing typed is replaced under the user's hands. A text that
// sets another volume than the one read (volume keys, another program, another device) is
// never left: the field is to show the volume within a second.
bool FieldShowsVolume(std::string_view text, int32_t volume, bool userTyping);

}  // namespace kelvaro
