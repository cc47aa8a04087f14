// Runs Kelvaro.exe hidden in the tray with the tests' audio endpoint for some minutes and
// reports how its once-a-second ticks fell on the clock's seconds.
//
//   tick_precision.exe [minutes]     (default 10)
#include <windows.h>

#include <cstdio>

#include "bench_run.h"

int wmain(int argc, wchar_t** argv) {
    using namespace kelvaro;
    const auto minutes = bench::MinutesArgument(argc, argv, 1, 10.0);
    if (!minutes) {
        std::fprintf(stderr, "usage: KELVARO_EXE=<unix path of Kelvaro.exe> tick_precision.exe [minutes]\n");
        return 2;
    }
    try {
        auto program = bench::StartHiddenInTray(L"bench-tick-precision");
        bench::TickRecord ticks(*program);
        std::printf("running Kelvaro for %.1f minutes...\n", *minutes);
        std::fflush(stdout);
        const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(*minutes * 60'000);
        while (::GetTickCount64() < end) {
            ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(60'000, end - ::GetTickCount64())));
            ticks.collect();
        }
        const auto figures = bench::FiguresOf(ticks.times());
        if (!figures) {
            std::printf("too few ticks recorded (%zu)\n", ticks.times().size());
            return 1;
        }
        bench::PrintTickFigures(*figures);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
