// The Chinese texts the end-to-end tests expect, as GBK bytes (defined in e2e_texts.cpp,
// which is compiled with a GBK execution character set).
#pragma once

namespace kelvaro::e2e::texts {

// Labels of the main window.
extern const char kLabelHour[];     // 时：
extern const char kLabelMinute[];   // 分：
extern const char kLabelSecond[];   // 秒：
extern const char kLabelTarget[];   // 目标
extern const char kLabelCurrent[];  // 当前

// The picture buttons' captions: their window texts, which screen readers say (never drawn).
extern const char kCaptionClose[];     // 关闭
extern const char kCaptionMinimize[];  // 最小化
extern const char kCaptionHelp[];      // 帮助

// One double-byte character (two GBK bytes) to type into the fields.
extern const char kIdeograph[];  // 一

// The settings file's section and keys.
extern const char kSection[];    // 配置
extern const char kKeyHour[];    // 时
extern const char kKeyMinute[];  // 分
extern const char kKeySecond[];  // 秒
extern const char kKeyTarget[];  // 目标音量
// The section that records the program's runs, and its keys.
extern const char kRecordSection[];  // 运行记录
extern const char kKeyLastRun[];     // 上次运行
extern const char kKeyLastChange[];  // 上次调整

// Message boxes.
extern const char kInstanceTitle[];  // 友情提醒:
extern const char kInstanceText[];   // 已经运行了一个实例！
extern const char kCloseTitle[];     // 是否继续关闭？
extern const char kCloseText[];      // 关闭后不能定时调整音量 CR LF 是-继续关闭    否-最小化

// The notice that the settings cannot be saved (the file's path follows on a line of its own).
extern const char kSavesFailTitle[];  // Kelvaro 无法保存设置
extern const char kSavesFailText[];   // 设置文件无法写入，更改不会保留到下次启动。设置文件：

}  // namespace kelvaro::e2e::texts
