#include "ui/icon_resource.h"

#include <optional>

#include "ui/ico_rules.h"
#include "win/resource_bytes.h"

namespace kelvaro::ui {
namespace {

// A copy of a resource's bytes; empty when it is missing.
std::vector<uint8_t> CopyOfResource(HINSTANCE module, const wchar_t* name, const wchar_t* type) {
    const std::span<const uint8_t> bytes = win::ResourceBytes(module, name, type);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> IconFileOf(HINSTANCE module, int id) {
    const std::vector<uint8_t> group =
        CopyOfResource(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    std::vector<std::vector<uint8_t>> images;
    for (size_t i = 0;; ++i) {
        const std::optional<uint16_t> image = IconGroupEntryId(group.data(), group.size(), i);
        if (!image) break;
        images.push_back(CopyOfResource(module, MAKEINTRESOURCEW(*image), MAKEINTRESOURCEW(3) /* RT_ICON */));
        if (images.back().empty()) return {};
    }
    return IcoFileFromGroup(group.data(), group.size(), images);
}

}  // namespace kelvaro::ui
