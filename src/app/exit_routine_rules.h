// The routines run once when the program ends.
#pragma once

#include <vector>

namespace kelvaro {

// An ordered list of routines without arguments, each in it at most once. Because RunAll
// empties the list before running anything, a routine that calls RunAll again, or a later
// RunAll, runs nothing a second time.
class ExitRoutineList {
public:
    using Routine = void (*)();

    // Appends the routine unless it is already in the list (a null routine is ignored).
    void Register(Routine routine);

    // Runs every routine once in registration order, emptying the list before the first runs.
    void RunAll();

    // Gives the number of routines waiting to run.
    std::size_t Size() const { return routines_.size(); }

private:
    std::vector<Routine> routines_;
};

}  // namespace kelvaro
