#include "win/resource_bytes.h"

namespace kelvaro::win {

std::span<const uint8_t> ResourceBytes(HINSTANCE module, const wchar_t* name, const wchar_t* type) {
    HRSRC res = ::FindResourceW(module, name, type);
    if (!res) return {};
    HGLOBAL loaded = ::LoadResource(module, res);
    const auto* data = static_cast<const uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!data) return {};
    return {data, ::SizeofResource(module, res)};
}

}  // namespace kelvaro::win
