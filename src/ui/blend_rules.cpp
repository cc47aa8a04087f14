#include "ui/blend_rules.h"

namespace kelvaro::ui {

std::vector<uint32_t> BlendOverBackground(const std::vector<uint8_t>& rgba, Rgb bg) {
    std::vector<uint32_t> out(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        const uint8_t a = p[3];
        const uint32_t r = BlendChannel(p[0], bg.r, a);
        const uint32_t g = BlendChannel(p[1], bg.g, a);
        const uint32_t b = BlendChannel(p[2], bg.b, a);
        out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return out;
}

}  // namespace kelvaro::ui
