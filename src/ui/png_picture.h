// Picture-button artwork: PNG resources decoded with the Windows Imaging Component and made
// opaque over a colour.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "win/scoped.h"

namespace kelvaro::ui {

// A PNG file's pixels as RGBA, 8 bits a channel with straight alpha, top row first; false when
// the bytes are no PNG the system's decoder reads or its picture is over 1024 pixels a side.
bool DecodePng(const void* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height);

// The picture of `resourceId` (its 100 % version, `basePixels` square) for a window at `dpi`,
// as an opaque 32-bit DIB section whose alpha is blended over `background` (a COLORREF): the
// version drawn for that scale, or the nearest larger one made smaller (a scale between the
// drawn ones), or the largest made larger (above 200 %); the bitmap is the size the form's
// scaling gives the button. With `ink` (High Contrast) the picture is in two colours only, its
// ink in `ink` on `background` (InTwoColours). An empty owner when the resource is missing or
// is no PNG.
win::ScopedGdiObject LoadPngPictureForDpi(HINSTANCE module, int resourceId, int basePixels, int dpi,
                                          COLORREF background, std::optional<COLORREF> ink = std::nullopt);

}  // namespace kelvaro::ui
