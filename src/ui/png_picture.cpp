#include "ui/png_picture.h"

#include <wincodec.h>

#include <cstring>
#include <utility>
#include <vector>

#include "ui/blend_rules.h"
#include "ui/dpi_rules.h"
#include "ui/resource_ids.h"
#include "win/resource_bytes.h"
#include "win/scoped.h"

namespace kelvaro::ui {
namespace {

// Pictures larger than this are none of the program's.
constexpr UINT kLargestPicture = 1024;

}  // namespace

bool DecodePng(const void* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!data || size == 0 || size > 0x7FFFFFFF) return false;
    // COM on this thread for as long as the decoding needs it: the program's GUI thread has it
    // already (this only counts once more), a thread without it gets it for the decoding.
    win::ScopedApartment com(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), &::CoUninitialize);
    win::ComPtr<IWICImagingFactory> factory;
    // The factory of Vista and later (CLSID_WICImagingFactory1, which Windows 8's second form
    // does not replace here).
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(factory.GetAddressOf()))))
        return false;
    win::ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.GetAddressOf())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size))))
        return false;
    // The PNG decoder itself, whatever other decoders the system has.
    win::ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.GetAddressOf())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
        return false;
    win::ComPtr<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(0, frame.GetAddressOf())) || FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 ||
        w > kLargestPicture || h > kLargestPicture)
        return false;
    // 32-bit BGRA with straight alpha is the form every Windows since Vista converts to (its
    // RGBA form came with Windows 8); an 8-bit RGBA PNG converts to it without loss.
    win::ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.GetAddressOf())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    if (FAILED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(bgra.size()), bgra.data()))) return false;
    for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    rgba = std::move(bgra);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

namespace {

Rgb RgbOf(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

win::ScopedGdiObject Bitmap(const std::vector<uint8_t>& rgba, int width, int height, COLORREF background,
                            std::optional<COLORREF> ink) {
    const std::vector<uint32_t> pixels =
        ink ? InTwoColours(rgba, RgbOf(*ink), RgbOf(background)) : BlendOverBackground(rgba, RgbOf(background));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win::ScopedGdiObject bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
    return bitmap;
}

bool Decode(HINSTANCE module, int resourceId, std::vector<uint8_t>& rgba, int& width, int& height) {
    const std::span<const uint8_t> png =
        win::ResourceBytes(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    return !png.empty() && DecodePng(png.data(), png.size(), rgba, width, height);
}

}  // namespace

win::ScopedGdiObject LoadPngPictureForDpi(HINSTANCE module, int resourceId, int basePixels, int dpi,
                                          COLORREF background, std::optional<COLORREF> ink) {
    const int scale = ArtScaleFor(basePixels, dpi);
    int index = 0;
    while (kArtScales[static_cast<size_t>(index)] != scale) ++index;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!Decode(module, resourceId + index * IDP_SCALE_STEP, rgba, width, height)) return {};
    const int wanted = ScaleForDpi(basePixels, dpi);
    if (width != wanted || height != wanted) {
        rgba = ResampleRgba(rgba, width, height, wanted, wanted);
        if (rgba.empty()) return {};
        width = height = wanted;
    }
    return Bitmap(rgba, width, height, background, ink);
}

}  // namespace kelvaro::ui
