#include "ui/ico_rules.h"

namespace kelvaro::ui {
namespace {

uint32_t ReadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

std::optional<IcoImage> FindIcoImage(const uint8_t* bytes, size_t length, int size) {
    constexpr size_t kHeader = 6, kEntry = 16;
    if (!bytes || length < kHeader || ReadLe(bytes, 2) != 0 || ReadLe(bytes + 2, 2) != 1) return std::nullopt;
    const size_t count = ReadLe(bytes + 4, 2);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kHeader + i * kEntry;
        if (at + kEntry > length) return std::nullopt;
        const uint8_t* e = bytes + at;
        const int width = e[0] == 0 ? 256 : e[0];
        const int height = e[1] == 0 ? 256 : e[1];
        const size_t imageSize = ReadLe(e + 8, 4);
        const size_t offset = ReadLe(e + 12, 4);
        if (width != size || height != size) continue;
        if (offset > length || imageSize > length - offset || imageSize == 0) return std::nullopt;
        return IcoImage{offset, imageSize};
    }
    return std::nullopt;
}

}  // namespace kelvaro::ui
