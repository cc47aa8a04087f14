// What a running process holds, read from outside it: kernel handles, GDI objects, windows
// and memory. Wine answers GetProcessHandleCount and GetGuiResources with 0, so the handles
// are counted in the system's handle list and the GDI objects in the process's own GDI
// handle table, which is how Windows keeps them too.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace kelvaro::e2e {

// The kernel handles the process has open; nullopt when the system's list cannot be read.
std::optional<std::uint32_t> KernelHandleCount(DWORD pid);

// The GDI objects the process has made and not deleted (pens, brushes, fonts, bitmaps,
// regions, DCs...); nullopt when its table cannot be read. Needs a handle with
// PROCESS_QUERY_INFORMATION | PROCESS_VM_READ. Only for 32-bit processes.
std::optional<std::uint32_t> GdiObjectCount(HANDLE process);

// All windows of the process: its top-level windows and every window below them.
std::uint32_t WindowCount(DWORD pid);

struct MemoryUse {
    std::uint64_t workingSet = 0;  // bytes resident
    std::uint64_t anonymous = 0;   // bytes of private (heap and stack) memory resident
};
// nullopt when the process cannot be queried.
std::optional<MemoryUse> MemoryOf(HANDLE process);

struct ProcessCounts {
    std::uint32_t handles = 0;
    std::uint32_t gdiObjects = 0;
    std::uint32_t windows = 0;
    bool operator==(const ProcessCounts&) const = default;
};
// The three counts at one moment; nullopt when one of them cannot be read.
std::optional<ProcessCounts> CountsOf(DWORD pid, HANDLE process);

}  // namespace kelvaro::e2e
