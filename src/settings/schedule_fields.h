// The hour, minute, second and target fields: bounded from above and saved on every change.
#pragma once

#include "ui/app_context.h"
#include "ui/form.h"

namespace kelvaro {

// The text-changed handler of one of the four fields (编辑框_时, 编辑框_分, 编辑框_秒, 目标音量).
void SaveField(AppContext& app, ui::Control field);

}  // namespace kelvaro
