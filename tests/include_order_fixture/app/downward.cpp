// Allowed: every folder below app/, and a system header with a folder.
#include "ui/main_window.h"
#include "schedule/schedule_rules.h"
#include "volume/volume_controller.h"
#include "text/texts.h"
#include <wrl/client.h>
