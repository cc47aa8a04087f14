// What the close button does: it asks before the program ends.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Clicked handler of 关闭: hides the window and asks. Yes takes the tray icon down and ends
// the program; No leaves it running, its window hidden, reachable from the tray icon. While
// the question is up, another close request brings it to the front and asks nothing.
void OnCloseClicked(AppContext& app);

// Ends the program as Yes does, with exit code 0: the window hidden and the tray icon taken
// down at once, the windows and the volume controller let go when the message loop has ended.
// Also when the system closes the program.
void EndProgram(AppContext& app);

}  // namespace kelvaro
