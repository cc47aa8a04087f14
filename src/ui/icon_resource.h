// The program's icon as the bytes of the ICO file it was made from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kelvaro::ui {

// The icon resource `id` of the module as an ICO file: its group resource and its images put
// together again. Empty when a part is missing.
std::vector<uint8_t> IconFileOf(HINSTANCE module, int id);

}  // namespace kelvaro::ui
