// What the scenario tests of the volume, the settings file and the fade share besides
// e2e_support.h: the clock in the endpoint's units, readable forms of the endpoint's record
// of sets and of a settings file's bytes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "e2e_texts.h"
#include "kelvaro_driver.h"

namespace kelvaro::e2e::scenario {

using fake_endpoint::Device;
using fake_endpoint::EndpointControl;
using fake_endpoint::SetRecord;

// FILETIME units, as the endpoint stamps its sets.
inline constexpr std::uint64_t kTicksPerMs = 10'000;
inline constexpr std::uint64_t kTicksPerSecond = 1000 * kTicksPerMs;

inline std::uint64_t UtcNow() {
    FILETIME ft{};
    ::GetSystemTimePreciseAsFileTime(&ft);
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The local wall-clock time of a UTC instant.
inline SYSTEMTIME LocalTimeOf(std::uint64_t utc) {
    FILETIME ft{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    FILETIME local{};
    ::FileTimeToLocalFileTime(&ft, &local);
    SYSTEMTIME st{};
    ::FileTimeToSystemTime(&local, &st);
    return st;
}

// The run record's text (上次运行, 上次调整) of the local time of a UTC instant's second.
inline std::string RecordTextOf(std::uint64_t utc) {
    const SYSTEMTIME t = LocalTimeOf(utc);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return buffer;
}

inline std::uint64_t SecondOf(std::uint64_t utc) { return utc / kTicksPerSecond; }
inline std::uint64_t MsIntoSecond(std::uint64_t utc) { return (utc % kTicksPerSecond) / kTicksPerMs; }

// The level the program hands the endpoint for a whole percent: percent / 100 in double
// precision, rounded to the nearest float (57 gives the float nearest 0.57).
inline float LevelOf(int percent) { return static_cast<float>(percent / 100.0); }

// A master-level set as the tests expect it, without its time.
struct Set {
    Device device;
    float level;
    friend bool operator==(const Set& a, const Set& b) { return a.device == b.device && a.level == b.level; }
    friend void PrintTo(const Set& s, std::ostream* os) {
        *os << (s.device == Device::A ? "A " : "B ") << s.level;
    }
};

inline std::vector<Set> Sets(const std::vector<SetRecord>& records) {
    std::vector<Set> out;
    for (const SetRecord& r : records) out.push_back({r.device, r.level});
    return out;
}

// The records stamped in [from, to).
inline std::vector<SetRecord> Between(const std::vector<SetRecord>& records, std::uint64_t from,
                                      std::uint64_t to) {
    std::vector<SetRecord> out;
    for (const SetRecord& r : records)
        if (r.time >= from && r.time < to) out.push_back(r);
    return out;
}

// "A 0.5 at 12.005 (channel -1); ..." with times as seconds.milliseconds of the minute.
inline std::string Describe(const std::vector<SetRecord>& records) {
    std::string out;
    for (const SetRecord& r : records) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s%s %.6g at %02llu.%03llu%s", out.empty() ? "" : "; ",
                      r.device == Device::A ? "A" : "B", static_cast<double>(r.level),
                      static_cast<unsigned long long>(SecondOf(r.time) % 60),
                      static_cast<unsigned long long>(MsIntoSecond(r.time)),
                      r.channel == -1 ? "" : " (a channel)");
        out += buf;
    }
    return out.empty() ? "(no sets)" : out;
}

// Waits for the next set the endpoint records; in a program left alone that is a tick's
// refresh, just after a whole second, which leaves the rest of that second to act in
// without a tick in between.
inline std::optional<SetRecord> WaitForNextSet(const EndpointControl& e, Ms timeout = Ms{2500}) {
    const std::uint64_t before = e.SetCount();
    if (!WaitUntil([&] { return e.SetCount() > before; }, timeout)) return std::nullopt;
    return e.SetsSince(before).front();
}

// What a control shows, or a mark that it did not answer.
inline std::string Shown(Program& p, Control c) { return p.text(c).value_or("(no answer)"); }

// The file's bytes made readable for a failure message (GBK shown as hex, CR LF marked).
inline std::string Printable(const std::optional<std::string>& bytes) {
    if (!bytes) return "(no file)";
    std::string out;
    for (unsigned char c : *bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out.size() > 400 ? out.substr(0, 400) + "... (" + std::to_string(bytes->size()) + " bytes)" : out;
}

// One program at a time, each in a run directory named after the test.
using Scenario = ProgramTest;

}  // namespace kelvaro::e2e::scenario
