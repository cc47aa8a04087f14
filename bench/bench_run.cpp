#include "bench_run.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace kelvaro::bench {
namespace {

constexpr std::uint64_t kFiletimePerSecond = 10'000'000;

}  // namespace

std::unique_ptr<e2e::Program> StartHiddenInTray(const wchar_t* runName) {
    e2e::LaunchOptions options;
    options.runName = runName;
    // 配置 / 时=-1: a settings file makes it start hidden; an hour of -1 never matches.
    options.settings = "[\xC5\xE4\xD6\xC3]\r\n\xCA\xB1=-1\r\n";
    auto program = std::make_unique<e2e::Program>(options);
    program->mainWindow();
    return program;
}

TickRecord::TickRecord(e2e::Program& program) : endpoint_(program.endpoint()), next_(endpoint_.SetCount()) {}

void TickRecord::collect() {
    const std::uint64_t count = endpoint_.SetCount();
    const auto sets = endpoint_.SetsSince(next_);
    lost_ += (count - next_) > sets.size() ? (count - next_) - sets.size() : 0;
    next_ += (count - next_);
    for (const auto& s : sets)
        if (s.channel == -1) times_.push_back(s.time);
}

std::optional<TickFigures> FiguresOf(const std::vector<std::uint64_t>& tickTimes) {
    std::map<std::uint64_t, std::uint64_t> perSecond;
    std::vector<double> lateness;
    for (std::uint64_t t : tickTimes) {
        perSecond[t / kFiletimePerSecond]++;
        lateness.push_back(static_cast<double>(t % kFiletimePerSecond) / 10'000.0);
    }
    if (perSecond.size() < 3) return std::nullopt;
    TickFigures f;
    const std::uint64_t from = perSecond.begin()->first + 1;
    const std::uint64_t to = perSecond.rbegin()->first - 1;
    for (std::uint64_t s = from; s <= to; ++s) {
        const auto it = perSecond.find(s);
        const std::uint64_t n = it == perSecond.end() ? 0 : it->second;
        (n == 0 ? f.zero : n == 1 ? f.one : n == 2 ? f.two : f.more)++;
    }
    f.seconds = to - from + 1;
    std::sort(lateness.begin(), lateness.end());
    f.medianMs = lateness[lateness.size() / 2];
    f.p99Ms = lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
    f.maxMs = lateness.back();
    return f;
}

void PrintTickFigures(const TickFigures& f) {
    std::printf("clock seconds observed: %llu\n", static_cast<unsigned long long>(f.seconds));
    std::printf("  with 0 ticks:  %llu\n  with 1 tick:   %llu\n  with 2+ ticks: %llu (of them more than 2: %llu)\n",
                static_cast<unsigned long long>(f.zero), static_cast<unsigned long long>(f.one),
                static_cast<unsigned long long>(f.two + f.more), static_cast<unsigned long long>(f.more));
    std::printf("  share with exactly one tick: %.4f\n",
                static_cast<double>(f.one) / static_cast<double>(f.seconds));
    std::printf("tick lateness after the second began (ms): median %.1f, 99th percentile %.1f, max %.1f\n",
                f.medianMs, f.p99Ms, f.maxMs);
}

std::optional<double> MinutesArgument(int argc, wchar_t** argv, int i, double fallback) {
    if (argc <= i) return fallback;
    wchar_t* end = nullptr;
    const double m = std::wcstod(argv[i], &end);
    if (end == argv[i] || *end != L'\0' || !(m > 0)) return std::nullopt;
    return m;
}

}  // namespace kelvaro::bench
