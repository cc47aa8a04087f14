// The bytes of a resource the module carries.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace kelvaro::win {

// The resource's bytes where the loader mapped them (they live as long as the module); empty
// when the module has no such resource or it is empty.
std::span<const uint8_t> ResourceBytes(HINSTANCE module, const wchar_t* name, const wchar_t* type);

}  // namespace kelvaro::win
