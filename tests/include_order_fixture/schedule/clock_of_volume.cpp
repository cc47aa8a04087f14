// Against the order: schedule/ and volume/ are of one level.
#include "volume/volume_controller.h"
