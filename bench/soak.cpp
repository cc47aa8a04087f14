// Runs Kelvaro.exe hidden in the tray with the tests' audio endpoint for some minutes and
// reports its ticks (as tick_precision does) and what it holds at the start and at the
// end: working set, anonymous memory, kernel handles and GDI objects, with the growth per
// hour.
//
//   soak.exe [minutes]     (default 60)
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench_run.h"
#include "process_counts.h"

namespace {

using namespace kelvaro;

constexpr DWORD kWarmUpMs = 5000;
constexpr DWORD kSampleEveryMs = 60'000;

struct Sample {
    ULONGLONG at = 0;  // GetTickCount64
    e2e::MemoryUse memory;
    std::uint32_t handles = 0;
    std::uint32_t gdiObjects = 0;
};

std::optional<Sample> SampleOf(e2e::Program& program) {
    Sample s;
    s.at = ::GetTickCount64();
    auto memory = e2e::MemoryOf(program.process());
    auto handles = e2e::KernelHandleCount(program.pid());
    auto gdi = e2e::GdiObjectCount(program.process());
    if (!memory || !handles || !gdi) return std::nullopt;
    s.memory = *memory;
    s.handles = *handles;
    s.gdiObjects = *gdi;
    return s;
}

void PrintRow(const char* what, double start, double end, double largest, double hours, const char* unit) {
    std::printf("  %-18s start %10.0f, end %10.0f, largest %10.0f, growth %+10.1f %s per hour\n", what, start, end,
                largest, (end - start) / hours, unit);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const auto minutes = bench::MinutesArgument(argc, argv, 1, 60.0);
    if (!minutes) {
        std::fprintf(stderr, "usage: KELVARO_EXE=<unix path of Kelvaro.exe> soak.exe [minutes]\n");
        return 2;
    }
    try {
        auto program = bench::StartHiddenInTray(L"bench-soak");
        ::Sleep(kWarmUpMs);
        bench::TickRecord ticks(*program);
        const auto first = SampleOf(*program);
        if (!first) {
            std::fprintf(stderr, "cannot read the program's memory, handles or GDI objects\n");
            return 1;
        }
        std::printf("running Kelvaro hidden in the tray for %.1f minutes...\n", *minutes);
        std::fflush(stdout);
        Sample last = *first, largest = *first;
        const ULONGLONG end = first->at + static_cast<ULONGLONG>(*minutes * 60'000);
        while (::GetTickCount64() < end) {
            ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(kSampleEveryMs, end - ::GetTickCount64())));
            ticks.collect();
            if (!program->running()) {
                std::fprintf(stderr, "the program ended during the run\n");
                return 1;
            }
            if (auto s = SampleOf(*program)) {
                last = *s;
                largest.memory.workingSet = std::max(largest.memory.workingSet, s->memory.workingSet);
                largest.memory.anonymous = std::max(largest.memory.anonymous, s->memory.anonymous);
                largest.handles = std::max(largest.handles, s->handles);
                largest.gdiObjects = std::max(largest.gdiObjects, s->gdiObjects);
            }
        }
        const auto figures = bench::FiguresOf(ticks.times());
        if (!figures) {
            std::printf("too few ticks recorded (%zu)\n", ticks.times().size());
            return 1;
        }
        bench::PrintTickFigures(*figures);
        if (ticks.lost()) std::printf("  (%llu sets were dropped by the record)\n", static_cast<unsigned long long>(ticks.lost()));

        const double hours = static_cast<double>(last.at - first->at) / 3'600'000.0;
        std::printf("held by the program, %.0f s after the start and %.1f minutes later:\n", kWarmUpMs / 1000.0,
                    hours * 60);
        PrintRow("working set", first->memory.workingSet / 1024.0, last.memory.workingSet / 1024.0,
                 largest.memory.workingSet / 1024.0, hours, "KiB");
        PrintRow("anonymous memory", first->memory.anonymous / 1024.0, last.memory.anonymous / 1024.0,
                 largest.memory.anonymous / 1024.0, hours, "KiB");
        PrintRow("kernel handles", first->handles, last.handles, largest.handles, hours, "");
        PrintRow("GDI objects", first->gdiObjects, last.gdiObjects, largest.gdiObjects, hours, "");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
