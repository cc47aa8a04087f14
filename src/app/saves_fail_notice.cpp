#include "app/saves_fail_notice.h"

#include <string>

#include "text/codepage.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"

namespace kelvaro {
namespace {

// The longest text a tray balloon takes (szInfo, less its terminating NUL).
constexpr std::size_t kBalloonTextUnits = 255;

}  // namespace

void TellSavesFail(AppContext& app) {
    if (app.toldSavesFail) return;
    const std::wstring title = ToUtf16(texts::kSavesFailTitle);
    std::wstring text = ToUtf16(texts::kSavesFailText) + L"\n";
    text += ShortenPath(app.settings.Path(), kBalloonTextUnits - text.size());
    if (app.window.Visible() && app.window.ShowNotice(title, text)) {
        app.toldSavesFail = true;
    } else if (app.tray.Shown()) {
        app.tray.ShowBalloon(title, text);  // as soon as the shell has the icon
        app.toldSavesFail = true;
    }
    // Neither window nor icon (the program is ending): nothing to show it at.
}

}  // namespace kelvaro
