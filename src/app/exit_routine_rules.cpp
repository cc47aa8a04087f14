#include "app/exit_routine_rules.h"

#include <algorithm>
#include <utility>

namespace kelvaro {

void ExitRoutineList::Register(Routine routine) {
    if (routine == nullptr) return;
    if (std::find(routines_.begin(), routines_.end(), routine) != routines_.end()) return;
    routines_.push_back(routine);
}

void ExitRoutineList::RunAll() {
    const std::vector<Routine> due = std::exchange(routines_, {});
    for (Routine routine : due) routine();
}

}  // namespace kelvaro
