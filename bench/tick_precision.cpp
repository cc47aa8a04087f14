// Runs Kelvaro.exe with the tests' audio endpoint for some minutes and reports how its
// once-a-second ticks fell on the clock's seconds. Every tick refreshes the current-volume
// field, which sets the master level once: the endpoint's record of those sets, with their
// times, is the record of the ticks.
//
//   tick_precision.exe [minutes]     (default 10)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "endpoint_control.h"

namespace {

using kelvaro::fake_endpoint::EndpointControl;

constexpr uint64_t kTicksPerSecond = 10'000'000;  // FILETIME units
constexpr DWORD kWarmUpMs = 3000;

std::wstring WindowsPathOf(const char* unixPath) {
    std::wstring out = L"Z:";
    for (const char* p = unixPath; *p; ++p) out += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return out;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    ::CloseHandle(f);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const double minutes = argc > 1 ? _wtof(argv[1]) : 10.0;
    const char* exe = std::getenv("KELVARO_EXE");
    if (!exe || minutes <= 0) {
        std::fprintf(stderr, "usage: KELVARO_EXE=<unix path of Kelvaro.exe> tick_precision.exe [minutes]\n");
        return 2;
    }

    EndpointControl endpoint = EndpointControl::CreateUnique();
    const std::wstring dir = L"C:\\kelvaro-bench";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring copy = dir + L"\\Kelvaro.exe";
    if (!::CopyFileW(WindowsPathOf(exe).c_str(), copy.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy %s\n", exe);
        return 1;
    }
    // A settings file makes it start hidden in the tray; an hour of -1 never matches, so the
    // only level sets are the ticks' refreshes.
    WriteBytes(dir + L"\\Kelvaro.ini", "[\xC5\xE4\xD6\xC3]\r\n\xCA\xB1=-1\r\n");

    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + copy + L"\"";
    if (!::CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
        std::fprintf(stderr, "cannot start Kelvaro.exe\n");
        return 1;
    }
    ::Sleep(kWarmUpMs);
    const uint64_t first = endpoint.SetCount();
    std::printf("running Kelvaro for %.1f minutes...\n", minutes);
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(minutes * 60'000));
    const auto sets = endpoint.SetsSince(first);
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, 5000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    std::map<uint64_t, int> ticksPerSecond;
    std::vector<double> lateness;
    for (const auto& s : sets) {
        if (s.channel != -1) continue;
        ticksPerSecond[s.time / kTicksPerSecond]++;
        lateness.push_back(static_cast<double>(s.time % kTicksPerSecond) / 10'000.0);
    }
    if (ticksPerSecond.size() < 3) {
        std::printf("too few ticks recorded (%zu)\n", ticksPerSecond.size());
        return 1;
    }
    // Whole seconds strictly inside the observed span.
    const uint64_t from = ticksPerSecond.begin()->first + 1;
    const uint64_t to = ticksPerSecond.rbegin()->first - 1;
    int zero = 0, one = 0, two = 0, more = 0;
    for (uint64_t s = from; s <= to; ++s) {
        const auto it = ticksPerSecond.find(s);
        const int n = it == ticksPerSecond.end() ? 0 : it->second;
        (n == 0 ? zero : n == 1 ? one : n == 2 ? two : more)++;
    }
    std::sort(lateness.begin(), lateness.end());
    const double median = lateness[lateness.size() / 2];
    const double p99 = lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
    const uint64_t seconds = to - from + 1;
    std::printf("clock seconds observed: %llu\n", static_cast<unsigned long long>(seconds));
    std::printf("  with 0 ticks: %d\n  with 1 tick:  %d\n  with 2 ticks: %d\n  with more:    %d\n", zero, one, two, more);
    std::printf("  share with exactly one tick: %.4f\n", static_cast<double>(one) / static_cast<double>(seconds));
    std::printf("tick lateness after the second began (ms): median %.1f, 99th percentile %.1f, max %.1f\n",
                median, p99, lateness.back());
    return 0;
}
