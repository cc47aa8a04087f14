// Every text the program shows or stores, as GBK bytes (texts.cpp is compiled with a GBK
// execution character set, so the literals there read as the Chinese they are).
#pragma once

namespace kelvaro::texts {

// Labels of the main window.
extern const char kLabelHour[];     // 时：
extern const char kLabelMinute[];   // 分：
extern const char kLabelSecond[];   // 秒：
extern const char kLabelTarget[];   // 目标
extern const char kLabelCurrent[];  // 当前
extern const char kInitialVolume[]; // 100

// What a screen reader calls the controls: the edit boxes by their labels' captions, the
// picture buttons by what they do, and a button's default action.
extern const char kNameHour[];      // 时
extern const char kNameMinute[];    // 分
extern const char kNameSecond[];    // 秒
extern const char kNameClose[];     // 关闭
extern const char kNameMinimize[];  // 最小化
extern const char kNameHelp[];      // 帮助

// Settings file: section and keys.
extern const char kSettingsFileName[];  // \Kelvaro.ini
extern const char kSection[];           // 配置
extern const char kKeyHour[];           // 时
extern const char kKeyMinute[];         // 分
extern const char kKeySecond[];         // 秒
extern const char kKeyTarget[];         // 目标音量
// The record of the program's runs beside the settings: when it last ran here, and the time of
// the day's change it last made (local date and time, "2026-12-25 07:30:00").
extern const char kRecordSection[];     // 运行记录
extern const char kKeyLastRun[];        // 上次运行
extern const char kKeyLastChange[];     // 上次调整

// Single-instance guard.
extern const char kInstanceEventName[];     // d3xkgd
extern const char kInstanceRunning[];       // 已经运行了一个实例！
extern const char kInstanceTitle[];         // 友情提醒:

// Close confirmation.
extern const char kCloseQuestion[];  // 关闭后不能定时调整音量 CR LF 是-继续关闭    否-最小化
extern const char kCloseTitle[];     // 是否继续关闭？

// Shown once a run when a save of the settings failed for good, with the file's full path on
// a line of its own after the text.
extern const char kSavesFailTitle[];  // Kelvaro 无法保存设置
extern const char kSavesFailText[];   // 设置文件无法写入，更改不会保留到下次启动。设置文件：

// Tray and autostart.
extern const char kTrayTip[];        // Kelvaro
extern const char kAutostartPath[];  // software\microsoft\windows\CurrentVersion\Run\Kelvaro

// The user guides that ship beside the exe, opened by the help button: the one in the user's
// language, else the other.
extern const char kGuideChinese[];  // 使用说明.txt
extern const char kGuideEnglish[];  // README.txt

// Shown when the main window cannot be created.
extern const char kStartFailed[];

}  // namespace kelvaro::texts
