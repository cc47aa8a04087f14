// Against the order: volume/ takes and returns values and knows nothing of the window.
#include "ui/main_window.h"
