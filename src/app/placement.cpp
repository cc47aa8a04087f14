#include "app/placement.h"

#include "ui/centring_rules.h"
#include "ui/window_rules.h"

namespace kelvaro {

void CentreWindow(ui::MainWindow& window) {
    window.SetLeft(CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), window.Width()));
    window.SetTop(QuarterTop(::GetSystemMetrics(SM_CYSCREEN), window.Height()));
}

void FadeInWindow(ui::MainWindow& window) { window.FadeIn(FadeState::kDefaultStep); }

void ShowFromHidden(ui::MainWindow& window) {
    window.SetWindowState(WindowState::RestoredAndCentred);  // hidden: only recorded
    CentreWindow(window);
    FadeInWindow(window);
    window.SetVisible(true);
}

}  // namespace kelvaro
