// A folder without a place in the order.
#include "text/texts.h"
