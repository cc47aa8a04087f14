#include "app/placement.h"

#include "app/placement_rules.h"

namespace kelvaro {

void CentreWindow(ui::MainWindow& window) {
    window.SetLeft(CentreLeft(::GetSystemMetrics(SM_CXSCREEN), window.Width()));
    window.SetTop(QuarterTop(::GetSystemMetrics(SM_CYSCREEN), window.Height()));
}

void FadeInWindow(ui::MainWindow& window, int32_t step) { window.FadeIn(step); }

}  // namespace kelvaro
