// When a tick asks which device is the default playback device, rather than waiting to be
// told: the notification of a new default can be lost (an audio service restarted under the
// registration while its old enumerator still answers), and two moments must not miss one.
#pragma once

#include <cstdint>

namespace kelvaro {

class DefaultDeviceCheck {
public:
    // How many ticks after a resume ask: a minute of once-a-second ticks.
    static constexpr int32_t kTicksAfterResume = 60;

    // The computer resumed from sleep or hibernation (a headset reconnects, the audio service
    // may restart): the ticks of the next minute ask. A second resume starts the minute anew.
    void Resumed() { ticksLeft_ = kTicksAfterResume; }

    // One tick, once: `following` tells whether the minute of following the day's change is
    // on. Gives whether this tick asks: while following, and in the minute after a resume.
    bool AtTick(bool following);

private:
    int32_t ticksLeft_ = 0;  // ticks left of the minute after the last resume
};

}  // namespace kelvaro
