// The texts in which a front end tells the user about a run: the same words on the command
// line and in the dialog.
#pragma once

#include "convert/ConversionListener.h"
#include "convert/ConversionRun.h"
#include "text/WideText.h"

namespace folion {

inline constexpr char16_t kEnterSourcePath[] = u"请输入源文件夹的路径。";
inline constexpr char16_t kSourceNotFound[] = u"找不到源文件夹：";
inline constexpr char16_t kCannotCreateOutput[] = u"创建文件失败！";

// The cause of an OS error, such as "拒绝访问".
WideText DescribeOsError(platform::OsError error);
// One line about one problem, naming the path and the cause.
WideText DescribeProblem(const Problem& problem);
// The name of a kind of problem for a summary, such as "无法复制的文件".
WideText DescribeProblemKind(ProblemKind kind);
// Why a run that did not finish stopped: for OutputNotCreated, SourceNotListed and Failed.
WideText DescribeFailure(const RunResult& result);
// A number in decimal digits.
WideText DecimalText(long long value);
// A path as the user's system writes it.
WideText ShownPath(const WideText& path);

// ---- The Linux window ----------------------------------------------------------------------
inline constexpr char16_t kWindowTitle[] = u"Folion";
inline constexpr char16_t kSourceFolderLabel[] = u"源文件夹(&S)：";
inline constexpr char16_t kBrowseButton[] = u"浏览…";
inline constexpr char16_t kChooseSourceFolder[] = u"选择源文件夹";
inline constexpr char16_t kOkButton[] = u"确定";
inline constexpr char16_t kStopButton[] = u"取消";
inline constexpr char16_t kMenuButtonTip[] = u"菜单";
inline constexpr char16_t kOpenOutputFolder[] = u"打开输出文件夹(&O)";
inline constexpr char16_t kUtf8OutputOption[] =
    u"以 UTF-8 写词典源文件（不带标记，而不是 UTF-16LE）";
inline constexpr char16_t kErrorLinePrefix[] = u"错误：";
inline constexpr char16_t kWarningLinePrefix[] = u"警告：";
inline constexpr char16_t kCannotOpenFolder[] = u"无法打开文件夹：";
inline constexpr char16_t kStopping[] = u"正在停止……";
inline constexpr char16_t kCannotStartRun[] = u"无法开始转换：系统资源不足。";
inline constexpr char16_t kNoDisplay[] =
    u"找不到图形显示，无法打开窗口。请在桌面中运行 folion-gui，或改用 folion 命令。";
inline constexpr char16_t kAboutMenuEntry[] = u"关于 Folion(&A)...";
inline constexpr char16_t kAboutCaption[] = u"关于 Folion";
inline constexpr char16_t kAboutVersion[] = u"Folion，1.0 版";
inline constexpr char16_t kAboutDescription[] = u"HTML 网页转 MDX 词典源文件";
// Why a run ended early; the earlier output is kept either way.
inline constexpr char16_t kRunInterrupted[] = u"已中断，转换未完成，原有的 coverted.txt 保持不变。";
inline constexpr char16_t kRunNotFinished[] = u"转换未完成，原有的 coverted.txt 保持不变。";
inline constexpr char16_t kOutputKept[] = u"原有的 coverted.txt 保持不变。";

// "已处理 12 个文件", or "已处理 12 / 40 个文件" when the total is known (not 0).
WideText DescribeFilesDone(long long done, long long total);
// The one line after a finished run: the counts, then the problems by kind.
WideText DescribeRunSummary(const RunResult& result);
// The heading of the list of every problem of a run.
WideText DescribeProblemListHeading(long long count);
// The one line the window shows at the end of a run: the summary, or why it did not finish or
// could not start. `typedPath` is the path as typed, for a source folder that is not there.
WideText DescribeRunOutcome(const RunResult& result, const WideText& typedPath);

}  // namespace folion
