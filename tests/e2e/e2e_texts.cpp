// Compiled with -fexec-charset=GBK: every literal here is stored as GBK bytes.
#include "e2e_texts.h"

namespace kelvaro::e2e::texts {

const char kLabelHour[] = "时：";
const char kLabelMinute[] = "分：";
const char kLabelSecond[] = "秒：";
const char kLabelTarget[] = "目标";
const char kLabelCurrent[] = "当前";

const char kCaptionClose[] = "关闭";
const char kCaptionMinimize[] = "最小化";
const char kCaptionHelp[] = "帮助";

const char kIdeograph[] = "一";

const char kSection[] = "配置";
const char kKeyHour[] = "时";
const char kKeyMinute[] = "分";
const char kKeySecond[] = "秒";
const char kKeyTarget[] = "目标音量";
const char kRecordSection[] = "运行记录";
const char kKeyLastRun[] = "上次运行";
const char kKeyLastChange[] = "上次调整";

const char kInstanceTitle[] = "友情提醒:";
const char kInstanceText[] = "已经运行了一个实例！";
const char kCloseTitle[] = "是否继续关闭？";
const char kCloseText[] = "关闭后不能定时调整音量\r\n是-继续关闭    否-最小化";

const char kSavesFailTitle[] = "Kelvaro 无法保存设置";
const char kSavesFailText[] = "设置文件无法写入，更改不会保留到下次启动。设置文件：";

}  // namespace kelvaro::e2e::texts
