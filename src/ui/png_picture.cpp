#include "ui/png_picture.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "ui/blend_rules.h"
#include "ui/dpi_rules.h"
#include "ui/resource_ids.h"

namespace kelvaro::ui {
namespace {

// The raw bytes of an RCDATA resource (they live as long as the module).
bool ResourceBytes(HINSTANCE module, int id, const void*& data, size_t& size) {
    HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!res) return false;
    HGLOBAL loaded = ::LoadResource(module, res);
    if (!loaded) return false;
    data = ::LockResource(loaded);
    size = ::SizeofResource(module, res);
    return data != nullptr && size > 0;
}

bool DecodePng(const void* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

win::ScopedGdiObject Bitmap(const std::vector<uint8_t>& rgba, int width, int height, COLORREF background) {
    const Rgb bg{GetRValue(background), GetGValue(background), GetBValue(background)};
    const std::vector<uint32_t> pixels = BlendOverBackground(rgba, bg);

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
    const void* data = nullptr;
    size_t size = 0;
    return ResourceBytes(module, resourceId, data, size) && DecodePng(data, size, rgba, width, height);
}

}  // namespace

win::ScopedGdiObject LoadPngPicture(HINSTANCE module, int resourceId, COLORREF background) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!Decode(module, resourceId, rgba, width, height)) return {};
    return Bitmap(rgba, width, height, background);
}

win::ScopedGdiObject LoadPngPictureForDpi(HINSTANCE module, int resourceId, int basePixels, int dpi,
                                          COLORREF background) {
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
    return Bitmap(rgba, width, height, background);
}

}  // namespace kelvaro::ui
