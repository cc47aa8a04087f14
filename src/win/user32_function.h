// user32's functions that not every Windows has (Vista lacks the per-monitor DPI calls and
// the per-window message filter), looked up by name where they are used.
#pragma once

#include <windows.h>

namespace kelvaro::win {

// The named export of user32, or null where this Windows has none.
FARPROC User32Function(const char* name);

// The same, as the function type Fn.
template <typename Fn>
Fn User32Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(User32Function(name)));
}

}  // namespace kelvaro::win
