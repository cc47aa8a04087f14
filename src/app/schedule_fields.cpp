#include "app/schedule_fields.h"

#include <cstdint>
#include <iterator>
#include <string_view>
#include <string>
#include <vector>

#include "app/field_bound.h"
#include "app/run_record.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "ui/main_window.h"

namespace kelvaro {
namespace {

struct FieldRule {
    ui::Control field;
    const char* key;
    int32_t bound;  // inclusive upper bound: a value above it becomes it
};

const FieldRule kRules[] = {
    {ui::Control::编辑框_时, texts::kKeyHour, 23},
    {ui::Control::编辑框_分, texts::kKeyMinute, 59},
    {ui::Control::编辑框_秒, texts::kKeySecond, 59},
    {ui::Control::目标音量, texts::kKeyTarget, 100},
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
    BoundFieldFromAbove(app.window, field, rule->bound);  // runs this handler again, nested
    NoteRunTime(app);  // the save records that the program ran at this time
    if (!app.settings.Exists()) {
        // The change makes the file: it holds what the window shows, all four fields, so that
        // the next start loads the target shown now rather than emptying it.
        std::vector<Setting> all;
        for (const FieldRule& r : kRules) all.emplace_back(r.key, app.window.Text(r.field));
        app.settings.Save(all);
        return;
    }
    app.settings.Save(rule->key, app.window.Text(field));
}

RunRecord LoadSettings(AppContext& app) {
    std::vector<std::string_view> keys;
    for (const FieldRule& rule : kRules) keys.emplace_back(rule.key);
    const SettingsRead read = app.settings.Read(keys);  // the file, read once
    for (size_t i = 0; i < std::size(kRules); ++i) {  // 时, 分, 秒, 目标音量, in that order
        if (read.read)
            app.window.SetText(kRules[i].field, read.values[i]);  // its handler saves it back
        else
            app.window.ShowText(kRules[i].field, read.values[i]);  // a file not read is never written over
    }
    return read.record;
}

}  // namespace kelvaro
