// One instance per logon session: a named event marks the running instance.
#pragma once

#include <windows.h>

#include "app/app_context.h"

namespace kelvaro {

// Gives true when no other instance holds the event (which this one now keeps, in
// app.instanceEvent, for as long as it runs). Otherwise tells the user an instance runs, brings
// the visible window of this session's running instance forward and gives false: the caller
// ends the program.
// The program uses this one form: the message, its information style and the activation
// always; the general guard's other options (a default name hashed with MD5, no message,
// another style, no activation, a routine called first) have no code here.
bool EnsureSingleInstance(AppContext& app, const char* eventName);

}  // namespace kelvaro
