// The program's start with Windows: one value under the system-wide Run key.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Writes the autostart value: HKLM ...\Run, "Kelvaro" = the quoted full path of the exe. Without
// the right to write there the value is simply not written.
void WriteAutostartValue(const AppContext& app);

}  // namespace kelvaro
