// Making a picture with an alpha channel opaque over a background colour.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro::ui {

struct Rgb {
    uint8_t r, g, b;
};

// One channel of `over` blended onto `under` with alpha a (0..255), rounded to nearest.
constexpr uint8_t BlendChannel(uint8_t over, uint8_t under, uint8_t a) {
    return static_cast<uint8_t>((over * a + under * (255 - a) + 127) / 255);
}

// RGBA pixels (8 bits a channel) blended over `background`: 32-bit BGRX pixels, top row first,
// the layout of a top-down 32-bit DIB.
std::vector<uint32_t> BlendOverBackground(const std::vector<uint8_t>& rgba, Rgb background);

// How much of a pixel is ink (0..255): its coloured parts (a channel at 136 or below) fully,
// its white and light grey parts (every channel at 200 or above) not at all, and in between
// by how far its lowest channel lies below 200; times its alpha, so what is transparent is
// no ink either.
uint8_t InkOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// The same pixels in two colours only, as High Contrast asks of a picture: each pixel's ink
// in `ink`, the rest in `face` (so the buttons' white disc takes the face and the mark on it
// and the rim around it the ink), blended by InkOf; 32-bit BGRX as BlendOverBackground gives.
std::vector<uint32_t> InTwoColours(const std::vector<uint8_t>& rgba, Rgb ink, Rgb face);

// RGBA pixels of a width x height picture resampled to toWidth x toHeight: each new pixel is
// the average of the area of the old picture it covers, weighted by alpha (so transparent
// pixels lend no colour to the edges). Gives the pixels unchanged at the same size, and
// nothing for an empty size or too few pixels.
std::vector<uint8_t> ResampleRgba(const std::vector<uint8_t>& rgba, int width, int height, int toWidth,
                                  int toHeight);

}  // namespace kelvaro::ui
