// What the benchmarks share: Kelvaro started hidden in the tray with an endpoint of its own
// (through the e2e driver's Program), the endpoint's record of level sets read as the record
// of the program's ticks, and the figures made from it.
//
// Every tick refreshes the current-volume field, which sets the master level once; with an
// hour that never matches, those are the only master sets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kelvaro_driver.h"

namespace kelvaro::bench {

// Starts the exe under test (KELVARO_EXE) in C:\kelvaro-e2e\<runName>\ with a settings file,
// so that it starts hidden in the tray, and waits until it is ready. Raises
// e2e::DriverError when it does not get ready.
std::unique_ptr<e2e::Program> StartHiddenInTray(const wchar_t* runName);

// Collects the program's ticks from its endpoint's record. Call collect() more often than
// the record wraps (it keeps the newest 16,384 sets: about four hours of ticks).
class TickRecord {
public:
    explicit TickRecord(e2e::Program& program);
    void collect();
    const std::vector<std::uint64_t>& times() const { return times_; }  // FILETIME units
    std::uint64_t lost() const { return lost_; }  // sets the record dropped before a collect

private:
    fake_endpoint::EndpointControl& endpoint_;
    std::uint64_t next_;
    std::uint64_t lost_ = 0;
    std::vector<std::uint64_t> times_;
};

struct TickFigures {
    std::uint64_t seconds = 0;  // whole clock seconds strictly inside the observed span
    std::uint64_t zero = 0, one = 0, two = 0, more = 0;
    double medianMs = 0, p99Ms = 0, maxMs = 0;  // lateness of a tick after its second began
};

// nullopt when fewer than three seconds had a tick.
std::optional<TickFigures> FiguresOf(const std::vector<std::uint64_t>& tickTimes);
void PrintTickFigures(const TickFigures& f);

// argv[i] as minutes (a positive number), or the default when absent; nullopt when invalid.
std::optional<double> MinutesArgument(int argc, wchar_t** argv, int i, double fallback);

}  // namespace kelvaro::bench
