// Against the order: volume/ and settings/ are of one level.
#include "settings/settings_file.h"
