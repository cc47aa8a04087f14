// Allowed: its own folder and the folders below.
#include "ui/tray.h"
#include "win/scoped.h"
