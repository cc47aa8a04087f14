#include "win/user32_function.h"

namespace kelvaro::win {

FARPROC User32Function(const char* name) {
    // Loaded in every GUI process: its handle needs no reference of its own.
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 ? ::GetProcAddress(user32, name) : nullptr;
}

}  // namespace kelvaro::win
