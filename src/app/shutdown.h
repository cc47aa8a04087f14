// How the program ends: a handler asks, the message loop ends, and only then does the program
// entry let go of what it made. Nothing here destroys a window or the volume controller, so a
// handler that ends the program goes on with everything still in place, and so does every
// window procedure it returns through.
#pragma once

#include <cstdint>

#include "app/app_context.h"

namespace kelvaro {

// The exit code of a run that ended because one of its handlers threw (out of memory, say):
// the code the C runtime's abort gives, which such a run ended with before its handlers were
// guarded, so that whatever watches the code reads it as before.
inline constexpr uint32_t kExitCodeAfterFailure = 3;

// The one way a handler ends the program, on the GUI thread: the first call marks the context
// as ending, keeps the code and calls the context's exitProgram; later calls change nothing.
// A close question still up goes as its box's own loop finds the quit.
void ExitProgram(AppContext& app, uint32_t code);

// The program entry's exitProgram: posts the quit, which ends the message loop once the
// handler has returned to it, hides the window (and its notice) and takes the tray icon down.
void HideAndPostQuit(AppContext& app, uint32_t code);

// What a handler that threw leaves behind: the record and a save another process held are
// tried once (with the time last noted; the clock may be what failed), then the program ends
// with kExitCodeAfterFailure, also when its end was already under way.
void ExitAfterFailure(AppContext& app) noexcept;

}  // namespace kelvaro
