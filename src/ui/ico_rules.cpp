#include "ui/ico_rules.h"

namespace kelvaro::ui {
namespace {

uint32_t ReadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

std::optional<IcoImage> FindIcoImageAtLeast(const uint8_t* bytes, size_t length, int size) {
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
        if (offset > length || imageSize > length - offset || imageSize == 0) continue;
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

namespace {

constexpr size_t kHeaderBytes = 6, kGroupEntryBytes = 14, kFileEntryBytes = 16;

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

size_t GroupCount(const uint8_t* group, size_t length) {
    if (!group || length < kHeaderBytes) return 0;
    const size_t count = ReadLe(group + 4, 2);
    return length >= kHeaderBytes + count * kGroupEntryBytes ? count : 0;
}

}  // namespace

std::optional<uint16_t> IconGroupEntryId(const uint8_t* group, size_t length, size_t index) {
    if (index >= GroupCount(group, length)) return std::nullopt;
    return static_cast<uint16_t>(ReadLe(group + kHeaderBytes + index * kGroupEntryBytes + 12, 2));
}

std::vector<uint8_t> IcoFileFromGroup(const uint8_t* group, size_t length,
                                      const std::vector<std::vector<uint8_t>>& images) {
    const size_t count = GroupCount(group, length);
    if (count == 0 || images.size() != count) return {};
    std::vector<uint8_t> out(group, group + kHeaderBytes);
    uint32_t place = static_cast<uint32_t>(kHeaderBytes + count * kFileEntryBytes);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = group + kHeaderBytes + i * kGroupEntryBytes;
        out.insert(out.end(), e, e + 8);  // width, height, colours, reserved, planes, bits
        PutLe(out, static_cast<uint32_t>(images[i].size()), 4);
        PutLe(out, place, 4);
        place += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace kelvaro::ui
