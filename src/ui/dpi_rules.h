// Sizes at a display scale: the form's 96-DPI pixels scaled as Windows scales dialogs, and
// which of the drawn sets of button pictures serves a scale.
#pragma once

#include <array>

namespace kelvaro::ui {

inline constexpr int kBaseDpi = 96;

// value * dpi / 96, rounded to nearest with halves away from zero (MulDiv's rounding, which
// dialog units use). A dpi of 0 or less counts as 96.
int ScaleForDpi(int value, int dpi);

// The scales (percent) the button pictures are drawn for, smallest first.
inline constexpr std::array<int, 5> kArtScales{100, 125, 150, 175, 200};

// The pixel size of a picture of `basePixels` at 96 DPI, as drawn for `scale` percent.
int ArtPixels(int basePixels, int scale);

// The drawn scale to take for a picture of `basePixels` at `dpi`: the smallest whose pictures
// are at least as large as the picture at that DPI (scaled down when larger), or the largest.
int ArtScaleFor(int basePixels, int dpi);

}  // namespace kelvaro::ui
