// Finding one image in the bytes of an ICO file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro::ui {

struct IcoImage {
    size_t offset;  // where the image's data starts in the file
    size_t size;    // its length in bytes
};

// An ICO file made from an icon group resource (RT_GROUP_ICON: the ICO header and a directory
// of 14-byte entries that end in the id of each image's RT_ICON resource) and the bytes of
// those images, in the directory's order: the same directory with 16-byte entries that give
// each image's size and place in the file, then the images. Empty when the group is cut short
// or the number of images differs from its count.
std::vector<uint8_t> IcoFileFromGroup(const uint8_t* group, size_t length,
                                      const std::vector<std::vector<uint8_t>>& images);

// The id of the RT_ICON resource of entry `index` of an icon group, if the group has it.
std::optional<uint16_t> IconGroupEntryId(const uint8_t* group, size_t length, size_t index);

// The image of that size if the file has one, else the smallest larger one, else the largest:
// square images only, of those the directory lists with data wholly inside the bytes.
std::optional<IcoImage> FindIcoImageAtLeast(const uint8_t* bytes, size_t length, int size);

}  // namespace kelvaro::ui
