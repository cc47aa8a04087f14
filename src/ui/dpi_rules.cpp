#include "ui/dpi_rules.h"

#include <cstdint>

namespace kelvaro::ui {

int ScaleForDpi(int value, int dpi) {
    if (dpi <= 0) dpi = kBaseDpi;
    const int64_t product = static_cast<int64_t>(value) * dpi;
    const int64_t half = kBaseDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kBaseDpi : -((-product + half) / kBaseDpi));
}

int ArtPixels(int basePixels, int scale) { return ScaleForDpi(basePixels, scale * kBaseDpi / 100); }

int ArtScaleFor(int basePixels, int dpi) {
    const int wanted = ScaleForDpi(basePixels, dpi);
    for (int scale : kArtScales)
        if (ArtPixels(basePixels, scale) >= wanted) return scale;
    return kArtScales.back();
}

}  // namespace kelvaro::ui
