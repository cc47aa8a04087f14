// Against the order: the window layer takes a header of app/.
#include "app/app_context.h"
