#include "process_counts.h"

#include <psapi.h>
#include <winternl.h>

#include <vector>

namespace kelvaro::e2e {
namespace {

constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr ULONG kSystemExtendedHandleInformation = 64;

// One entry of SystemExtendedHandleInformation, in the layout of a 32-bit process.
struct HandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};
struct HandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};
static_assert(sizeof(void*) == 4, "the GDI table layout below is that of a 32-bit process");

// The GDI handle table: its address is at this offset of a 32-bit PEB (and of a 64-bit one);
// 24-byte entries whose type byte is 0 while the entry is free.
constexpr SIZE_T kPebImageBaseOffset = 0x8;
constexpr SIZE_T kPebGdiTableOffset = 0x94;
constexpr SIZE_T kPeb64BeforePeb = 0x1000;
constexpr SIZE_T kPeb64ImageBaseOffset = 0x10;
constexpr SIZE_T kPeb64GdiTableOffset = 0xF8;
constexpr SIZE_T kGdiEntrySize = 24;
constexpr SIZE_T kGdiEntryTypeOffset = 14;
constexpr SIZE_T kGdiMaxEntries = 0x10000;

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
    ++*reinterpret_cast<std::uint32_t*>(lp);
    return TRUE;
}

struct TopLevelCount {
    DWORD pid;
    std::uint32_t count;
};

BOOL CALLBACK CountTopLevel(HWND w, LPARAM lp) {
    auto* st = reinterpret_cast<TopLevelCount*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid != st->pid) return TRUE;
    ++st->count;
    ::EnumChildWindows(w, CountChild, reinterpret_cast<LPARAM>(&st->count));
    return TRUE;
}

template <typename T>
std::optional<T> Read(HANDLE process, const BYTE* at) {
    T value{};
    SIZE_T read = 0;
    if (!::ReadProcessMemory(process, at, &value, sizeof value, &read) || read != sizeof value) return std::nullopt;
    return value;
}

// The address of the process's GDI table, from its PEB. Under WoW64 (a 64-bit Windows) Wine
// keeps it only in the process's 64-bit PEB, the page before the 32-bit one; that it is the
// 64-bit PEB shows in the image base both hold.
std::optional<ULONG_PTR> GdiTableAddress(HANDLE process) {
    PROCESS_BASIC_INFORMATION info{};
    ULONG got = 0;
    if (::NtQueryInformationProcess(process, ProcessBasicInformation, &info, sizeof info, &got) < 0 ||
        !info.PebBaseAddress)
        return std::nullopt;
    const BYTE* peb = reinterpret_cast<const BYTE*>(info.PebBaseAddress);
    if (auto table = Read<DWORD>(process, peb + kPebGdiTableOffset); table && *table) return *table;

    ULONG_PTR wow64 = 0;
    if (::NtQueryInformationProcess(process, ProcessWow64Information, &wow64, sizeof wow64, &got) < 0 || !wow64)
        return std::nullopt;
    const BYTE* peb64 = peb - kPeb64BeforePeb;
    const auto image32 = Read<DWORD>(process, peb + kPebImageBaseOffset);
    const auto image64 = Read<std::uint64_t>(process, peb64 + kPeb64ImageBaseOffset);
    const auto table = Read<std::uint64_t>(process, peb64 + kPeb64GdiTableOffset);
    if (!image32 || !image64 || *image64 != *image32 || !table || *table == 0 || *table > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<ULONG_PTR>(*table);
}

}  // namespace

std::optional<std::uint32_t> KernelHandleCount(DWORD pid) {
    std::vector<unsigned char> buf(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        NTSTATUS st = ::NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(kSystemExtendedHandleInformation),
                                                 buf.data(), static_cast<ULONG>(buf.size()), &needed);
        if (st == kStatusInfoLengthMismatch) {
            buf.resize(std::max<size_t>(buf.size() * 2, needed + 65536));
            continue;
        }
        if (st < 0) return std::nullopt;
        const auto* list = reinterpret_cast<const HandleList*>(buf.data());
        const size_t room = (buf.size() - offsetof(HandleList, entries)) / sizeof(HandleEntry);
        if (list->count > room) return std::nullopt;
        std::uint32_t n = 0;
        for (size_t i = 0; i < list->count; ++i)
            if (list->entries[i].processId == pid) ++n;
        return n;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> GdiObjectCount(HANDLE process) {
    const auto table = GdiTableAddress(process);
    if (!table) return std::nullopt;
    SIZE_T read = 0;
    std::vector<unsigned char> entries(kGdiMaxEntries * kGdiEntrySize);
    if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(*table), entries.data(),
                             entries.size(), &read) ||
        read != entries.size())
        return std::nullopt;
    std::uint32_t n = 0;
    for (size_t i = 0; i < kGdiMaxEntries; ++i)
        if (entries[i * kGdiEntrySize + kGdiEntryTypeOffset] != 0) ++n;
    return n;
}

std::uint32_t WindowCount(DWORD pid) {
    TopLevelCount st{pid, 0};
    ::EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&st));
    return st.count;
}

std::optional<MemoryUse> MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) return std::nullopt;
    // Wine reports the resident anonymous memory (Linux RssAnon) as the pagefile usage.
    return MemoryUse{counters.WorkingSetSize, counters.PagefileUsage};
}

std::optional<ProcessCounts> CountsOf(DWORD pid, HANDLE process) {
    auto handles = KernelHandleCount(pid);
    auto gdi = GdiObjectCount(process);
    if (!handles || !gdi) return std::nullopt;
    return ProcessCounts{*handles, *gdi, WindowCount(pid)};
}

}  // namespace kelvaro::e2e
