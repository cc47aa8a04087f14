#include "screen_pixels.h"

#include "win/scoped.h"

namespace kelvaro::e2e {

std::vector<std::uint32_t> ScreenPixels(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win::ScopedGdiObject dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return {};
    HDC screen = ::GetDC(nullptr);
    {
        win::ScopedMemoryDC mem(::CreateCompatibleDC(screen));
        win::ScopedSelect select(mem.get(), dib.get());
        ::BitBlt(mem.get(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    }
    ::ReleaseDC(nullptr, screen);
    const auto* px = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> out(px, px + static_cast<size_t>(w) * static_cast<size_t>(h));
    for (std::uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
}

}  // namespace kelvaro::e2e
