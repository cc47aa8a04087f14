#include "ui/blend_rules.h"

#include <algorithm>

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

uint8_t InkOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    constexpr int kFullInk = 136, kNoInk = 200;
    const int lowest = std::min({int{r}, int{g}, int{b}});
    const int ink = lowest <= kFullInk ? 255 : lowest >= kNoInk ? 0 : (kNoInk - lowest) * 255 / (kNoInk - kFullInk);
    return static_cast<uint8_t>((ink * a + 127) / 255);
}

std::vector<uint32_t> InTwoColours(const std::vector<uint8_t>& rgba, Rgb ink, Rgb face) {
    std::vector<uint32_t> out(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        const uint8_t k = InkOf(p[0], p[1], p[2], p[3]);
        const uint32_t r = BlendChannel(ink.r, face.r, k);
        const uint32_t g = BlendChannel(ink.g, face.g, k);
        const uint32_t b = BlendChannel(ink.b, face.b, k);
        out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return out;
}

namespace {

// How much of each source pixel along one axis falls into each target pixel.
struct Span {
    int first = 0;                 // first source pixel covered
    std::vector<double> weights;   // its share and the following ones', summing to 1
};

std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step, end = (i + 1) * step;
        Span& s = spans[static_cast<size_t>(i)];
        s.first = static_cast<int>(begin);
        for (int k = s.first; k < from && k < end; ++k) {
            const double lo = k > begin ? k : begin;
            const double hi = k + 1 < end ? k + 1 : end;
            if (hi > lo) s.weights.push_back((hi - lo) / step);
        }
    }
    return spans;
}

uint8_t ToByte(double v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

}  // namespace

std::vector<uint8_t> ResampleRgba(const std::vector<uint8_t>& rgba, int width, int height, int toWidth,
                                  int toHeight) {
    if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return {};
    if (width == toWidth && height == toHeight) return rgba;
    const std::vector<Span> xs = Spans(width, toWidth);
    const std::vector<Span> ys = Spans(height, toHeight);
    std::vector<uint8_t> out(static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight) * 4);
    for (int y = 0; y < toHeight; ++y) {
        const Span& sy = ys[static_cast<size_t>(y)];
        for (int x = 0; x < toWidth; ++x) {
            const Span& sx = xs[static_cast<size_t>(x)];
            double r = 0, g = 0, b = 0, a = 0;  // colour premultiplied by alpha
            for (size_t j = 0; j < sy.weights.size(); ++j) {
                for (size_t i = 0; i < sx.weights.size(); ++i) {
                    const double w = sy.weights[j] * sx.weights[i];
                    const size_t at = (static_cast<size_t>(sy.first + static_cast<int>(j)) * width +
                                       static_cast<size_t>(sx.first + static_cast<int>(i))) * 4;
                    const double pa = rgba[at + 3] * w;
                    r += rgba[at] * pa;
                    g += rgba[at + 1] * pa;
                    b += rgba[at + 2] * pa;
                    a += pa;
                }
            }
            uint8_t* o = &out[(static_cast<size_t>(y) * toWidth + x) * 4];
            o[3] = ToByte(a);
            if (o[3] == 0) continue;  // fully transparent: 0, 0, 0, 0
            o[0] = ToByte(r / a);
            o[1] = ToByte(g / a);
            o[2] = ToByte(b / a);
        }
    }
    return out;
}

}  // namespace kelvaro::ui
