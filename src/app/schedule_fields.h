// The hour, minute, second and target fields: loaded from the settings file, bounded from
// above and saved on every change.
#pragma once

#include "app/app_context.h"
#include "ui/form.h"

namespace kelvaro {

// The text-changed handler of one of the four fields (编辑框_时, 编辑框_分, 编辑框_秒, 目标音量).
void SaveField(AppContext& app, ui::Control field);

// Fills 编辑框_时, 编辑框_分, 编辑框_秒 and 目标音量 from the settings file, read once, in that
// order; each write runs the field's handler, which saves it back with its bound applied.
// Gives the file's record of the program's runs as it was before those saves.
RunRecord LoadSettings(AppContext& app);

}  // namespace kelvaro
