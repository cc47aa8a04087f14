// Finding one image in the bytes of an ICO file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvaro::ui {

struct IcoImage {
    size_t offset;  // where the image's data starts in the file
    size_t size;    // its length in bytes
};

// The image of the given width (and equal height) in an ICO file's bytes, if the directory
// lists one whose data lies wholly inside the bytes.
std::optional<IcoImage> FindIcoImage(const uint8_t* bytes, size_t length, int size);

// The image of that size if the file has one, else the smallest larger one, else the largest
// (square images only; the same checks as FindIcoImage).
std::optional<IcoImage> FindIcoImageAtLeast(const uint8_t* bytes, size_t length, int size);

}  // namespace kelvaro::ui
