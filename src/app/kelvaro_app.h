// Routes the main window's events to the program's handlers. Each runs guarded: what it throws
// ends the program the one way (shutdown.h) rather than the process, and once the end has
// begun only the handlers of the end itself still run.
#pragma once

#include "app/app_context.h"
#include "ui/main_window.h"

namespace kelvaro {

class KelvaroApp final : public ui::MainWindowEvents {
public:
    explicit KelvaroApp(AppContext& app) : app_(app) {}

    bool OnCreated() override;
    void OnTextChanged(ui::Control field) override;
    void OnClicked(ui::Control button) override;
    void OnTick() override;
    void OnTrayEvent(int32_t kind) override;
    void OnShown() override;
    void OnActivated() override;
    void OnGotFocus() override;
    void OnTaskbarCreated() override;
    void OnSuspending() override;
    void OnResumed() override;
    void OnSessionEnding(bool mustEnd) override;
    void OnDestroying() override;

private:
    AppContext& app_;
};

}  // namespace kelvaro
