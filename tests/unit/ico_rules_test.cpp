#include "ui/ico_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro::ui {
namespace {

// Finding the image of one size in an ICO file.

struct Entry {
    uint8_t width, height;
    uint32_t size, offset;
};

// An ICO file: the header, the directory, then `tail` bytes of image data.
std::vector<uint8_t> Ico(const std::vector<Entry>& entries, size_t tail, uint16_t type = 1) {
    std::vector<uint8_t> b = {0, 0, uint8_t(type), uint8_t(type >> 8), uint8_t(entries.size()),
                              uint8_t(entries.size() >> 8)};
    for (const Entry& e : entries) {
        const uint8_t entry[16] = {e.width, e.height, 0, 0, 1, 0, 32, 0,
                                   uint8_t(e.size), uint8_t(e.size >> 8), uint8_t(e.size >> 16), uint8_t(e.size >> 24),
                                   uint8_t(e.offset), uint8_t(e.offset >> 8), uint8_t(e.offset >> 16),
                                   uint8_t(e.offset >> 24)};
        b.insert(b.end(), entry, entry + 16);
    }
    b.resize(b.size() + tail, 0xAB);
    return b;
}

TEST(FindIcoImageAtLeast, TakesOnlyAnEntryWhoseDataLiesInTheFile) {
    // Header 6 + two entries 32: data starts at 38.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int size;
        std::optional<size_t> offset, length;
    } cases[] = {
        {"the second entry of two", Ico({{16, 16, 10, 38}, {32, 32, 20, 48}}, 30), 32, 48, 20},
        {"the first entry of two", Ico({{16, 16, 10, 38}, {32, 32, 20, 48}}, 30), 16, 38, 10},
        {"no entry of that size or larger: the largest", Ico({{16, 16, 10, 38}, {32, 32, 20, 48}}, 30), 48, 48, 20},
        {"width byte 0 means 256", Ico({{0, 0, 4, 22}}, 4), 256, 22, 4},
        {"a picture that is not square", Ico({{32, 16, 4, 22}}, 4), 32, {}, {}},
        {"data ending exactly at the end", Ico({{32, 32, 8, 22}}, 8), 32, 22, 8},
        {"data running one byte past the end", Ico({{32, 32, 9, 22}}, 8), 32, {}, {}},
        {"an offset past the end", Ico({{32, 32, 1, 4000}}, 8), 32, {}, {}},
        {"a size that would wrap around", Ico({{32, 32, 0xFFFFFFF0u, 22}}, 8), 32, {}, {}},
        {"an empty image", Ico({{32, 32, 0, 22}}, 8), 32, {}, {}},
        {"a cursor file, not an icon", Ico({{32, 32, 8, 22}}, 8, 2), 32, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = FindIcoImageAtLeast(c.file.data(), c.file.size(), c.size);
        ASSERT_EQ(image.has_value(), c.offset.has_value());
        if (!image) continue;
        EXPECT_EQ(image->offset, *c.offset);
        EXPECT_EQ(image->size, *c.length);
    }
}

TEST(FindIcoImageAtLeast, ADirectoryLongerThanTheFileEndsTheSearch) {
    std::vector<uint8_t> file = Ico({{16, 16, 4, 38}, {32, 32, 4, 42}}, 8);
    file[4] = 5;  // five entries claimed, two there
    EXPECT_FALSE(FindIcoImageAtLeast(file.data(), file.size(), 48).has_value());
    EXPECT_TRUE(FindIcoImageAtLeast(file.data(), file.size(), 32).has_value())
        << "an entry of the size before the cut still counts";
    file.resize(20);  // the file ends inside the first entry
    EXPECT_FALSE(FindIcoImageAtLeast(file.data(), file.size(), 16).has_value());
    EXPECT_FALSE(FindIcoImageAtLeast(file.data(), 5, 16).has_value()) << "shorter than the header";
    EXPECT_FALSE(FindIcoImageAtLeast(nullptr, 100, 16).has_value());
}

// The exe's icon group and images put together again as the ICO file they came from.
TEST(IcoFileFromGroup, GivesTheFileWithOffsetsInPlaceOfIds) {
    // A group of two: 32 x 32 (id 7) and 16 x 16 (id 9), 32 bits each; the byte counts the
    // group gives are replaced by those of the images.
    const std::vector<uint8_t> group = {0, 0, 1, 0, 2, 0,
                                        32, 32, 0, 0, 1, 0, 32, 0, 99, 0, 0, 0, 7, 0,
                                        16, 16, 0, 0, 1, 0, 32, 0, 99, 0, 0, 0, 9, 0};
    EXPECT_EQ(IconGroupEntryId(group.data(), group.size(), 0), std::optional<uint16_t>(7));
    EXPECT_EQ(IconGroupEntryId(group.data(), group.size(), 1), std::optional<uint16_t>(9));
    EXPECT_FALSE(IconGroupEntryId(group.data(), group.size(), 2).has_value());
    const std::vector<std::vector<uint8_t>> images = {{0xA1, 0xA2, 0xA3}, {0xB1, 0xB2}};
    const std::vector<uint8_t> file = IcoFileFromGroup(group.data(), group.size(), images);
    const std::vector<uint8_t> expected = {0, 0, 1, 0, 2, 0,
                                           32, 32, 0, 0, 1, 0, 32, 0, 3, 0, 0, 0, 38, 0, 0, 0,
                                           16, 16, 0, 0, 1, 0, 32, 0, 2, 0, 0, 0, 41, 0, 0, 0,
                                           0xA1, 0xA2, 0xA3, 0xB1, 0xB2};
    EXPECT_EQ(file, expected);
    const auto found = FindIcoImageAtLeast(file.data(), file.size(), 16);
    ASSERT_TRUE(found.has_value()) << "the file reads back";
    EXPECT_EQ(found->offset, 41u);

    EXPECT_TRUE(IcoFileFromGroup(group.data(), group.size(), {{1}}).empty()) << "an image missing";
    EXPECT_TRUE(IcoFileFromGroup(group.data(), 20, images).empty()) << "a group cut short";
    EXPECT_FALSE(IconGroupEntryId(group.data(), 20, 0).has_value());
    EXPECT_TRUE(IcoFileFromGroup(nullptr, 0, {}).empty());
}

// The tray icon at a size the file may not hold: the nearest larger image, made smaller.
TEST(FindIcoImageAtLeast, TakesTheSizeOrTheNearestLargerOrElseTheLargest) {
    // Header 6 + three entries 48: data starts at 54. Sizes listed out of order.
    const std::vector<uint8_t> file = Ico({{64, 64, 10, 54}, {16, 16, 10, 64}, {32, 32, 10, 74}}, 30);
    const struct {
        int size;
        size_t offset;
    } cases[] = {
        {16, 64}, {32, 74}, {64, 54},  // listed: that one
        {12, 64},                      // smaller than all: the smallest
        {20, 74}, {28, 74},            // between: the next larger, not the nearest smaller
        {40, 54},
        {96, 54},                      // larger than all: the largest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto image = FindIcoImageAtLeast(file.data(), file.size(), c.size);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->offset, c.offset);
    }
    // An entry whose data is not in the file is passed over; a non-square one too.
    const std::vector<uint8_t> broken = Ico({{32, 32, 10, 4000}, {48, 48, 10, 54}, {24, 16, 10, 54}}, 10);
    const auto image = FindIcoImageAtLeast(broken.data(), broken.size(), 20);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->offset, 54u);
    EXPECT_FALSE(FindIcoImageAtLeast(nullptr, 0, 16).has_value());
}

}  // namespace
}  // namespace kelvaro::ui
