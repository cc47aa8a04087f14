#include "ui/ico_rules.h"

namespace kelvaro::ui {
namespace {

uint32_t ReadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Which square size of the directory to take, given the sizes listed so far.
enum class Pick { Exact, AtLeast };

std::optional<IcoImage> Find(const uint8_t* bytes, size_t length, int size, Pick pick) {
    constexpr size_t kHeader = 6, kEntry = 16;
    if (!bytes || length < kHeader || ReadLe(bytes, 2) != 0 || ReadLe(bytes + 2, 2) != 1) return std::nullopt;
    const size_t count = ReadLe(bytes + 4, 2);
    std::optional<IcoImage> best;
    int bestSize = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kHeader + i * kEntry;
        if (at + kEntry > length) return std::nullopt;
        const uint8_t* e = bytes + at;
        const int width = e[0] == 0 ? 256 : e[0];
        const int height = e[1] == 0 ? 256 : e[1];
        const size_t imageSize = ReadLe(e + 8, 4);
        const size_t offset = ReadLe(e + 12, 4);
        if (width != height) continue;
        if (pick == Pick::Exact && width != size) continue;
        if (offset > length || imageSize > length - offset || imageSize == 0) {
            if (pick == Pick::Exact) return std::nullopt;
            continue;
        }
        if (width == size) return IcoImage{offset, imageSize};
        // Better: larger than wanted and nearer to it, or larger than a best that is too small.
        const bool better = !best || (width > size && (bestSize < size || width < bestSize)) ||
                            (width < size && bestSize < size && width > bestSize);
        if (better) {
            best = IcoImage{offset, imageSize};
            bestSize = width;
        }
    }
    return best;
}

}  // namespace

std::optional<IcoImage> FindIcoImage(const uint8_t* bytes, size_t length, int size) {
    return Find(bytes, length, size, Pick::Exact);
}

std::optional<IcoImage> FindIcoImageAtLeast(const uint8_t* bytes, size_t length, int size) {
    return Find(bytes, length, size, Pick::AtLeast);
}

}  // namespace kelvaro::ui
