// Allowed: every folder below app/, and a system header with a folder.
#include "ui/main_window.h"
#include "volume/schedule.h"
#include "text/texts.h"
#include <wrl/client.h>
