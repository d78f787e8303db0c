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

}  // namespace folion
