/*
 * One flag follows adds, changes and removals; the icon's data is ignored and every call succeeds.
 */
#include "stand_ins.h"

namespace kelvaro::wintest {

bool g_iconInArea = false;

BOOL WINAPI RecordingShell(DWORD message, NOTIFYICONDATAW*) {
    if (message == NIM_ADD || message == NIM_MODIFY) g_iconInArea = true;
    if (message == NIM_DELETE) g_iconInArea = false;
    return TRUE;
}

}  // namespace kelvaro::wintest
