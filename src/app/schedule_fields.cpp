#include "app/schedule_fields.h"

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "text/text_to_int_rules.h"
#include "text/texts.h"
#include "ui/main_window.h"

namespace kelvaro {
namespace {

struct FieldRule {
    ui::Control field;
    const char* key;
    int32_t bound;            // inclusive upper bound
    const char* replacement;  // the text a value above the bound becomes
};

const FieldRule kRules[] = {
    {ui::Control::编辑框_时, texts::kKeyHour, 23, "23"},
    {ui::Control::编辑框_分, texts::kKeyMinute, 59, "59"},
    {ui::Control::编辑框_秒, texts::kKeySecond, 59, "59"},
    {ui::Control::目标音量, texts::kKeyTarget, 100, "100"},
};

const FieldRule* RuleOf(ui::Control field) {
    for (const FieldRule& rule : kRules)
        if (rule.field == field) return &rule;
    return nullptr;
}

}  // namespace

void SaveField(AppContext& app, ui::Control field) {
    const FieldRule* rule = RuleOf(field);
    if (!rule) return;
    if (TextToInt(app.window.Text(field)) > rule->bound)
        app.window.SetText(field, rule->replacement);  // runs this handler again, nested
    if (!SettingsFileExists(app.runDirectory)) {
        // The change makes the file: it holds what the window shows, all four fields, so that
        // the next start loads the target shown now rather than emptying it.
        std::vector<Setting> all;
        for (const FieldRule& r : kRules) all.emplace_back(r.key, app.window.Text(r.field));
        WriteSettings(app.runDirectory, all);
        return;
    }
    WriteSetting(app.runDirectory, rule->key, app.window.Text(field));
}

void LoadSettings(AppContext& app) {
    for (const FieldRule& rule : kRules)  // 时, 分, 秒, 目标音量, in that order
        app.window.SetText(rule.field, ReadSetting(app.runDirectory, rule.key));  // its handler saves it back
}

}  // namespace kelvaro
