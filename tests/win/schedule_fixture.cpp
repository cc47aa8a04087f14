/*
 * Defines the one clock shared by the fixture's includers.
 */
#include "schedule_fixture.h"

namespace kelvaro::wintest {

// Keeps its value from one test to the next until set again.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

}  // namespace kelvaro::wintest
