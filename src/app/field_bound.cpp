#include "app/field_bound.h"

#include <string>

#include "text/text_to_int_rules.h"
#include "ui/main_window.h"

namespace kelvaro {

int32_t BoundFieldFromAbove(ui::MainWindow& window, ui::Control field, int32_t bound) {
    if (TextToInt(window.Text(field)) > bound) window.SetText(field, std::to_string(bound));
    return TextToInt(window.Text(field));
}

}  // namespace kelvaro
