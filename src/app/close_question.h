// What the close button does: it asks before the program ends.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Clicked handler of 关闭: hides the window and asks. Yes takes the tray icon down and ends
// the program; No leaves it running, its window hidden, reachable from the tray icon. While
// the question is up, another close request brings it to the front and asks nothing.
void OnCloseClicked(AppContext& app);

}  // namespace kelvaro
