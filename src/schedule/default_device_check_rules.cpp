#include "schedule/default_device_check_rules.h"

namespace kelvaro {

bool DefaultDeviceCheck::AtTick(bool following) {
    const bool afterResume = ticksLeft_ > 0;
    if (afterResume) --ticksLeft_;
    return following || afterResume;
}

}  // namespace kelvaro
