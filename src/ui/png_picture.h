// Picture-button artwork: PNG resources decoded with libpng and made opaque over a colour.
#pragma once

#include <windows.h>

#include "win/scoped.h"

namespace kelvaro::ui {

// A picture as an opaque 32-bit DIB section, or an empty owner when the resource is missing or
// is no PNG. `background` is the COLORREF the picture's alpha is blended over.
win::ScopedGdiObject LoadPngPicture(HINSTANCE module, int resourceId, COLORREF background);

}  // namespace kelvaro::ui
