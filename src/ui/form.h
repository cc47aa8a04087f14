// The main window's form: its place and its fourteen controls, as data, in the pixels of a
// 96-DPI display; a window at another DPI scales them when it makes and lays out its controls.
#pragma once

#include <array>
#include <cstdint>

namespace kelvaro::ui {

// The controls, in creation (and stacking) order; the names are the form's own.
enum class Control : uint8_t {
    透明标签1, 编辑框_时, 透明标签2, 编辑框_分, 编辑框_秒, 透明标签3,
    关闭, 最小化, homepage_button, 目标音量, 透明标签5, 当前, 透明标签4, 时钟1,
};
inline constexpr size_t kControlCount = 14;

enum class ControlKind : uint8_t { Label, Edit, PictureButton, Timer };
enum class TextAlign : uint8_t { Left, Right };

// Which artwork a picture button shows (normal and hover picture resources).
struct Pictures {
    int normal = 0;
    int hover = 0;
};

struct ControlSpec {
    Control id;
    ControlKind kind;
    int left, top, width, height;   // client coordinates of the main window
    const char* initialText;        // GBK; nullptr for none
    int byteLimit;                  // edit boxes: most GBK bytes the user can type
    TextAlign align;                // labels
    Pictures pictures;              // picture buttons
    // What a screen reader calls the control (GBK): an edit box by its label's caption (without
    // the colon), a picture button by what it does; nullptr for the others.
    const char* name;
};

struct WindowSpec {
    int left, top, width, height;
};

inline constexpr WindowSpec kMainWindowSpec{50, 50, 282, 78};

// Edit boxes: text colour, and the font all edit boxes and labels share.
inline constexpr uint32_t kEditTextColour = 0xFF8800;  // COLORREF of RGB(0, 136, 255)
inline constexpr int kFontHeight = -21;                // LOGFONT height: 21-pixel characters
inline constexpr int kFontWeight = 700;

const std::array<ControlSpec, kControlCount>& Form();

// The form's 96-DPI place and size of a control scaled for a window at `dpi` (ScaleForDpi of
// each of left, top, width and height).
ControlSpec ScaledSpec(const ControlSpec& spec, int dpi);

}  // namespace kelvaro::ui
