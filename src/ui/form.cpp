#include "ui/form.h"

#include "text/texts.h"
#include "ui/dpi_rules.h"
#include "ui/resource_ids.h"

namespace kelvaro::ui {
namespace {

using enum Control;
using enum ControlKind;
constexpr TextAlign L = TextAlign::Left;
constexpr TextAlign R = TextAlign::Right;
constexpr Pictures kNone{};

const std::array<ControlSpec, kControlCount> kForm{{
    // id               kind           left top  w   h   initial text            limit align pictures  accessible name
    {透明标签1,          Label,          8,  13, 35, 30, texts::kLabelHour,      0, L, kNone, nullptr},
    {编辑框_时,          Edit,          42,   9, 35, 24, "",                     2, L, kNone, texts::kNameHour},
    {透明标签2,          Label,         87,  13, 35, 30, texts::kLabelMinute,    0, L, kNone, nullptr},
    {编辑框_分,          Edit,         119,   9, 35, 24, "",                     2, L, kNone, texts::kNameMinute},
    {编辑框_秒,          Edit,         197,   9, 35, 24, "",                     2, L, kNone, texts::kNameSecond},
    {透明标签3,          Label,        163,  13, 35, 30, texts::kLabelSecond,    0, L, kNone, nullptr},
    {关闭,               PictureButton, 246,  5, 30, 30, nullptr,                0, L, {IDP_CLOSE_NORMAL, IDP_CLOSE_HOVER}, texts::kNameClose},
    {最小化,             PictureButton, 246, 42, 30, 30, nullptr,                0, L, {IDP_MINIMIZE_NORMAL, IDP_MINIMIZE_HOVER}, texts::kNameMinimize},
    {homepage_button,    PictureButton, 209, 42, 30, 30, nullptr,                0, L, {IDP_HOMEPAGE_NORMAL, IDP_HOMEPAGE_HOVER}, texts::kNameHelp},
    {目标音量,           Edit,         157,  46, 44, 24, texts::kInitialVolume,  3, L, kNone, texts::kLabelTarget},
    {透明标签5,          Label,        113,  49, 41, 30, texts::kLabelTarget,    0, R, kNone, nullptr},
    {当前,               Edit,          55,  45, 44, 24, texts::kInitialVolume,  3, L, kNone, texts::kLabelCurrent},
    {透明标签4,          Label,          7,  48, 42, 30, texts::kLabelCurrent,   0, L, kNone, nullptr},
    {时钟1,              Timer,          0,   0,  0,  0, nullptr,                0, L, kNone, nullptr},
}};

}  // namespace

const std::array<ControlSpec, kControlCount>& Form() { return kForm; }

ControlSpec ScaledSpec(const ControlSpec& spec, int dpi) {
    ControlSpec s = spec;
    s.left = ScaleForDpi(spec.left, dpi);
    s.top = ScaleForDpi(spec.top, dpi);
    s.width = ScaleForDpi(spec.width, dpi);
    s.height = ScaleForDpi(spec.height, dpi);
    return s;
}

}  // namespace kelvaro::ui
