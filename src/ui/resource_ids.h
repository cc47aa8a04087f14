// Resource identifiers shared by resources.rc and the code that loads them.
#pragma once

#define IDI_KELVARO            1

#define IDP_CLOSE_NORMAL     101
#define IDP_CLOSE_HOVER      102
#define IDP_MINIMIZE_NORMAL  103
#define IDP_MINIMIZE_HOVER   104
#define IDP_HOMEPAGE_NORMAL  105
#define IDP_HOMEPAGE_HOVER   106
#define IDR_ICON_FILE        107
