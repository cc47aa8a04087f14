#include "app/homepage.h"

#ifndef KELVARO_HOMEPAGE
#define KELVARO_HOMEPAGE ""
#endif

namespace kelvaro {

const char kHomepage[] = KELVARO_HOMEPAGE;

}  // namespace kelvaro
