// Resource identifiers shared by resources.rc and the code that loads them.
#pragma once

#define IDI_KELVARO            1

#define IDP_CLOSE_NORMAL     101
#define IDP_CLOSE_HOVER      102
#define IDP_MINIMIZE_NORMAL  103
#define IDP_MINIMIZE_HOVER   104
#define IDP_HOMEPAGE_NORMAL  105
#define IDP_HOMEPAGE_HOVER   106

// Each picture drawn anew for the display scales 125, 150, 175 and 200 %: the 100 % picture's
// identifier plus 100, 200, 300 and 400 (the order of kArtScales in dpi_rules.h).
#define IDP_SCALE_STEP       100
