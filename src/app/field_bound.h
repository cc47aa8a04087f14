// The one bound the number fields have: a value above it becomes it.
#pragma once

#include <cstdint>

#include "ui/form.h"

namespace kelvaro {

namespace ui {
class MainWindow;
}

// Gives the field's number. A number above `bound` is first replaced in the field by the
// bound's text (the write runs the field's text-changed handler, nested).
int32_t BoundFieldFromAbove(ui::MainWindow& window, ui::Control field, int32_t bound);

}  // namespace kelvaro
