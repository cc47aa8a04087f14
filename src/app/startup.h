// The main window's created handler: the start-up sequence.
#pragma once

#include <windows.h>

#include "app/app_context.h"

namespace kelvaro {

void OnMainWindowCreated(AppContext& app);

// Writes the autostart value: HKLM ...\Run, "Kelvaro" = the quoted full path of the exe.
void WriteAutostartValue(const AppContext& app);

}  // namespace kelvaro
