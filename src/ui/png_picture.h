// Picture-button artwork: PNG resources decoded with libpng and made opaque over a colour.
#pragma once

#include <windows.h>

#include "win/scoped.h"

namespace kelvaro::ui {

// A picture as an opaque 32-bit DIB section, or an empty owner when the resource is missing or
// is no PNG. `background` is the COLORREF the picture's alpha is blended over.
win::ScopedGdiObject LoadPngPicture(HINSTANCE module, int resourceId, COLORREF background);

// The picture of `resourceId` (its 100 % version, `basePixels` square) for a window at `dpi`:
// the version drawn for that scale, or the nearest larger one made smaller (a scale between the
// drawn ones), or the largest made larger (above 200 %); the bitmap is the size the form's
// scaling gives the button.
win::ScopedGdiObject LoadPngPictureForDpi(HINSTANCE module, int resourceId, int basePixels, int dpi,
                                          COLORREF background);

}  // namespace kelvaro::ui
