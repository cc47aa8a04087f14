#include "ui/blend_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro::ui {
namespace {

// Blending the buttons' pictures over the window's background.

TEST(BlendChannel, WeighsBothColoursByAlphaAndRoundsToNearest) {
    const struct {
        uint8_t over, under, alpha, expected;
    } cases[] = {
        {200, 10, 255, 200},  // opaque: the picture alone
        {200, 10, 0, 10},     // transparent: the background alone
        {255, 0, 128, 128},   // 255 * 128 / 255 = 128 exactly
        {0, 255, 128, 127},   // 255 * 127 / 255 = 127 exactly
        {100, 0, 128, 50},    // 50.196... rounds down
        {101, 0, 128, 51},    // 50.698... rounds up
        {1, 0, 128, 1},       // 0.502 rounds up
        {1, 0, 127, 0},       // 0.498 rounds down
        {255, 255, 77, 255},  // the same colour either way keeps it
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendChannel(c.over, c.under, c.alpha), c.expected)
            << int(c.over) << " over " << int(c.under) << " at " << int(c.alpha);
}

TEST(BlendOverBackground, GivesOpaqueBgrxPixelsInOrder) {
    const std::vector<uint8_t> rgba = {
        0x11, 0x22, 0x33, 255,  // opaque: its own colour
        0xFF, 0x00, 0x00, 0,    // transparent: the background
        0xFF, 0xFF, 0xFF, 128,  // half over the background
    };
    const Rgb bg{0x10, 0x80, 0xF0};
    const std::vector<uint32_t> out = BlendOverBackground(rgba, bg);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], 0xFF112233u) << std::hex << out[0];  // red in bits 16..23, blue lowest
    EXPECT_EQ(out[1], 0xFF1080F0u) << std::hex << out[1];
    EXPECT_EQ(out[2], 0xFF000000u | (uint32_t{BlendChannel(0xFF, 0x10, 128)} << 16) |
                          (uint32_t{BlendChannel(0xFF, 0x80, 128)} << 8) | BlendChannel(0xFF, 0xF0, 128))
        << std::hex << out[2];
    EXPECT_EQ(BlendOverBackground({1, 2, 3, 4, 5, 6}, bg).size(), 1u) << "a trailing partial pixel is left out";
    EXPECT_TRUE(BlendOverBackground({}, bg).empty());
}

// ---------------------------------------------------------------------------------------
// Making a picture of one size from the art of the nearest larger one.

std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    return px;
}

TEST(ResampleRgba, AveragesTheCoveredAreaWeightedByAlpha) {
    // 2 x 2 to 1 x 1: the mean of four.
    EXPECT_EQ(ResampleRgba({0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}, 2, 2, 1, 1),
              (std::vector<uint8_t>{128, 128, 128, 255}));
    // A transparent pixel lends no colour, only its lack of alpha: red stays pure red at half.
    EXPECT_EQ(ResampleRgba({255, 0, 0, 255, 0, 255, 0, 0}, 2, 1, 1, 1), (std::vector<uint8_t>{255, 0, 0, 128}));
    // All transparent: 0, 0, 0, 0.
    EXPECT_EQ(ResampleRgba(Solid(4, 4, 9, 9, 9, 0), 4, 4, 3, 3), Solid(3, 3, 0, 0, 0, 0));
    // A solid colour stays that colour at any size, smaller or larger.
    EXPECT_EQ(ResampleRgba(Solid(45, 45, 10, 20, 30, 255), 45, 45, 34, 34), Solid(34, 34, 10, 20, 30, 255));
    EXPECT_EQ(ResampleRgba(Solid(60, 60, 10, 20, 30, 200), 60, 60, 75, 75), Solid(75, 75, 10, 20, 30, 200));
    // 3 to 2 along a row: each new pixel takes one old pixel whole and half of the middle one.
    EXPECT_EQ(ResampleRgba({0, 0, 0, 255, 90, 90, 90, 255, 240, 240, 240, 255}, 3, 1, 2, 1),
              (std::vector<uint8_t>{30, 30, 30, 255, 190, 190, 190, 255}));
}

TEST(ResampleRgba, KeepsTheSameSizeAndRefusesWhatIsNoPicture) {
    const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ResampleRgba(px, 2, 1, 2, 1), px);
    EXPECT_TRUE(ResampleRgba(px, 2, 2, 1, 1).empty()) << "fewer pixels than the size";
    EXPECT_TRUE(ResampleRgba(px, 2, 1, 0, 1).empty());
    EXPECT_TRUE(ResampleRgba(px, 0, 1, 1, 1).empty());
}

// The pictures in two colours under High Contrast.

TEST(InkOf, TheColouredPartsAreInkAndTheWhiteOnesAndWhatIsTransparentAreNot) {
    const struct {
        const char* name;
        uint8_t r, g, b, a, ink;
    } cases[] = {
        {"the close button's red", 0xE0, 0x48, 0x48, 255, 255},
        {"the minimize button's orange", 0xFF, 0xA8, 0x30, 255, 255},  // bright, but its blue is low
        {"black", 0, 0, 0, 255, 255},
        {"a channel at 136", 255, 136, 255, 255, 255},
        {"the disc's white", 255, 255, 255, 255, 0},
        {"the disc's shade", 200, 205, 210, 255, 0},  // every channel 200 or more
        {"halfway", 168, 168, 168, 255, 127},      // 32 of 64 below 200: 127.5, taken down
        {"the lowest channel counts", 168, 255, 255, 255, 127},
        {"transparent red", 0xE0, 0x48, 0x48, 0, 0},
        {"half-transparent red", 0xE0, 0x48, 0x48, 128, 128},
        {"half-transparent halfway", 168, 168, 168, 128, 64},
    };
    for (const auto& c : cases) EXPECT_EQ(InkOf(c.r, c.g, c.b, c.a), c.ink) << c.name;
}

TEST(InTwoColours, GivesEachPixelTheInkOnTheFaceAndNoColourOfThePicture) {
    const std::vector<uint8_t> rgba = {
        0xE0, 0x48, 0x48, 255,  // the mark: all ink
        0xFF, 0xFF, 0xFF, 255,  // the disc: all face
        0x00, 0xFF, 0x00, 0,    // transparent: face, whatever its colour
        0xE0, 0x48, 0x48, 128,  // an edge of the rim: half and half
    };
    const Rgb ink{0x00, 0xFF, 0x00}, face{0x00, 0x00, 0x00};  // High Contrast #1: green on black
    const std::vector<uint32_t> out = InTwoColours(rgba, ink, face);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 0xFF00FF00u) << std::hex << out[0];
    EXPECT_EQ(out[1], 0xFF000000u) << std::hex << out[1];
    EXPECT_EQ(out[2], 0xFF000000u) << std::hex << out[2];
    EXPECT_EQ(out[3], 0xFF008000u) << std::hex << out[3];
    // Black ink on a white face turns the same pixels round.
    EXPECT_EQ(InTwoColours(rgba, {0, 0, 0}, {255, 255, 255}),
              (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu}));
    EXPECT_EQ(InTwoColours({1, 2, 3, 4, 5}, ink, face).size(), 1u) << "a trailing partial pixel is left out";
}

}  // namespace
}  // namespace kelvaro::ui
