// The texts in which a front end tells the user about a run: the same words on the command
// line and in the dialog.
#pragma once

#include "convert/ConversionListener.h"
#include "convert/ConversionRun.h"
#include "mdx/BuildProblem.h"
#include "text/WideText.h"

namespace folion {

inline constexpr char16_t kEnterSourcePath[] = u"请输入源文件夹的路径。";
inline constexpr char16_t kSourceNotFound[] = u"找不到源文件夹：";
inline constexpr char16_t kCannotCreateOutput[] = u"创建文件失败！";

// The dictionary build.
inline constexpr char16_t kDictionaryNotBuilt[] = u"。词典未生成，原有的词典文件保持不变。";
inline constexpr char16_t kDictionaryInterrupted[] =
    u"已中断，词典未生成，原有的词典文件保持不变。";
inline constexpr char16_t kPackAlone[] = u"--pack 不能与源文件夹或 --mdx 一起使用";
inline constexpr char16_t kDictionaryOptionsAlone[] =
    u"--name、--title、--description 只能与 --mdx 或 --pack 一起使用";
inline constexpr char16_t kPackFolderNotFound[] = u"找不到 mdxData 文件夹：";

// The cause of an OS error, such as "拒绝访问".
WideText DescribeOsError(platform::OsError error);
// One line about one problem, naming the path and the cause.
WideText DescribeProblem(const Problem& problem);
// The name of a kind of problem for a summary, such as "无法复制的文件".
WideText DescribeProblemKind(ProblemKind kind);
// Why a run that did not finish stopped: for OutputNotCreated and Failed.
WideText DescribeFailure(const RunResult& result);
// One line about a problem of a dictionary build, naming the line or the file.
WideText DescribeBuildProblem(const mdx::BuildProblem& problem);
// What a dictionary build made, for the summary: one line per file.
WideText DescribeDictionary(const WideText& mdxPath, long long entries, long long aliases,
                            const WideText& mddPath, long long dataFiles);
// Usage errors of the dictionary options.
WideText MissingOptionValue(const char16_t* option);
WideText BadDictionaryName(const WideText& name);
// A number in decimal digits.
WideText DecimalText(long long value);
// A path as the user's system writes it.
WideText ShownPath(const WideText& path);

}  // namespace folion
