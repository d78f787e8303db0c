/*
 * Turns error codes, problem records and run results into the Chinese text that a user reads. Each
 * describing function switches on a kind or an outcome, puts paths through ShownPath and numbers
 * through DecimalText, and where an OS error is to be named appends its cause through WithCause.
 * The functions keep no state and write nothing: they return text, so they can be called in any
 * order.
 */
#include "convert/Messages.h"

#include <string>

#include "text/Exceptions.h"

namespace folion {

namespace {

// Full-width brackets set the cause off: "X" with an access error gives "X（拒绝访问）".
WideText WithCause(const WideText& text, platform::OsError error) {
    return text + u"（" + DescribeOsError(error) + u"）";
}

}  // namespace

// std::to_string yields only ASCII digits and a minus sign, so widening char by char is exact: -12
// gives "-12".
WideText DecimalText(long long value) {
    std::string digits = std::to_string(value);
    return WideText(std::u16string(digits.begin(), digits.end()));
}

WideText ShownPath(const WideText& path) { return WideText(platform::displayPath(path.view())); }

// Works on the kind that classifyError finds, so the wording does not depend on the numbers of one
// system.
WideText DescribeOsError(platform::OsError error) {
    switch (platform::classifyError(error)) {
        // A failure may be reported without an error code; the text then admits that the cause is
        // unknown.
        case platform::ErrorKind::None:
            return u"未知原因";
        case platform::ErrorKind::NotFound:
            return u"文件或文件夹不存在";
        case platform::ErrorKind::AccessDenied:
            return u"拒绝访问";
        case platform::ErrorKind::DiskFull:
            return u"磁盘空间不足";
        case platform::ErrorKind::NotAFolder:
            return u"路径中有一项不是文件夹";
        case platform::ErrorKind::IsAFolder:
            return u"这是一个文件夹";
        case platform::ErrorKind::NameTooLong:
            return u"路径太长";
        case platform::ErrorKind::TooManyLinks:
            return u"符号链接层数过多";
        case platform::ErrorKind::AlreadyExists:
            return u"已存在";
        case platform::ErrorKind::Interrupted:
            return u"操作被中断";
        case platform::ErrorKind::InputOutput:
            return u"输入/输出错误";
        // Leaves the switch for the line below it, which shows the raw number so that the user
        // still has something to look up.
        case platform::ErrorKind::Other:
            break;
    }
    return u"系统错误 " + DecimalText(error);
}

// Paths are converted once for all kinds. What `other` and `detail` hold depends on the kind, so
// some cases use them raw.
WideText DescribeProblem(const Problem& problem) {
    WideText path = ShownPath(problem.path);
    WideText other = ShownPath(problem.other);
    switch (problem.kind) {
        case ProblemKind::CopyFailed:
            return WithCause(u"无法复制文件：" + path, problem.error);
        case ProblemKind::ReadFailed:
            return WithCause(u"无法读取网页：" + path, problem.error);
        case ProblemKind::ListFailed:
            return WithCause(u"无法列出文件夹：" + path, problem.error);
        case ProblemKind::SpecialFileSkipped:
            return u"已跳过不是普通文件的项目：" + path;
        case ProblemKind::CycleSkipped:
            return u"已跳过循环的文件夹链接：" + path + u"（指回 " + other + u"）";
        case ProblemKind::NameCollision:
            return u"数据文件夹中文件名相同（不分大小写）：" + path + u" 取代了 " + other;
        // Here `other` is the link value as the page writes it, not a path, so it is quoted
        // unchanged; `detail` is the place the link leads to, and is shown as a path.
        case ProblemKind::MissingLink:
            return u"链接的网页不存在：" + path + u" 中的 \"" + problem.other + u"\"（" +
                   ShownPath(problem.detail) + u"）";
        // Here `detail` is the headword, quoted as it is, and the two paths are the pages that
        // share it.
        case ProblemKind::HeadwordCollision:
            return u"词头重复：\"" + problem.detail + u"\"：" + path + u" 与 " + other;
    }
    return path;
}

// A heading for a whole group of problems, so it names no path, unlike DescribeProblem.
WideText DescribeProblemKind(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::CopyFailed:
            return u"无法复制的文件";
        case ProblemKind::ReadFailed:
            return u"无法读取的网页";
        case ProblemKind::ListFailed:
            return u"无法列出的文件夹";
        case ProblemKind::SpecialFileSkipped:
            return u"跳过的特殊文件";
        case ProblemKind::CycleSkipped:
            return u"跳过的循环链接";
        case ProblemKind::NameCollision:
            return u"数据文件名冲突";
        case ProblemKind::MissingLink:
            return u"指向不存在网页的链接";
        case ProblemKind::HeadwordCollision:
            return u"重复的词头";
    }
    return u"";
}

// For a failed run the order of the tests decides the text: memory first, then reading, then a
// missing path, and what is left counts as a write error.
WideText DescribeFailure(const RunResult& result) {
    WideText path = ShownPath(result.errorPath);
    switch (result.outcome) {
        case RunOutcome::OutputNotCreated:
            // The brackets matter: without them two character pointers would be added, which does
            // not compile.
            return WithCause(kCannotCreateOutput + (u" " + path), result.osError);
        case RunOutcome::Failed:
            if (result.outOfMemory) return u"内存不足，转换已停止。";
            if (result.errorCause == CFileException::genericException)
                return WithCause(u"读取文件失败：" + path, result.osError);
            // With no path there is no file to blame, so this must come before the write error,
            // whose text would end in nothing.
            if (result.errorPath.isEmpty()) return u"内部错误：参数无效，转换已停止。";
            return WithCause(u"写入文件失败：" + path, result.osError);
        default:
            return u"";
    }
}

WideText DescribeBuildProblem(const mdx::BuildProblem& problem) {
    using Kind = mdx::BuildProblemKind;
    WideText path = ShownPath(problem.path);
    WideText at = path + u" 第 " + DecimalText(problem.line) + u" 行：";
    switch (problem.kind) {
        case Kind::NoEntry:
            return u"词典源文件中没有词条：" + path;
        case Kind::UnterminatedEntry:
            return at + u"这个词条没有结束行 \"</>\"";
        case Kind::EmptyHeadword:
            return at + u"词头为空（词条的第一行是词头）";
        case Kind::Utf16WithoutMark:
            return u"词典源文件是没有字节顺序标记的 UTF-16：" + path +
                   u"（请以 UTF-16LE 加标记 FF FE 或以 UTF-8 保存）";
        case Kind::NulInText:
            return at + u"含有空字符 (NUL)";
        // `count` is the headword's length in bytes, not characters. The limit is spelled out in
        // the text, so it must be changed here too if it ever changes.
        case Kind::HeadwordTooLong:
            return at + u"词头太长（" + DecimalText(problem.count) + u" 字节，最多 65535 字节）";
        case Kind::LongHeadword:
            return at + u"词头超过 255 字节（" + DecimalText(problem.count) +
                   u" 字节），有些词典程序不接受";
        case Kind::EmptyDataFileSkipped:
            return u"已跳过空文件：" + path;
        case Kind::SpecialFileSkipped:
            return u"已跳过不是普通文件的项目：" + path;
        case Kind::DataCycleSkipped:
            return u"已跳过循环的文件夹链接：" + path;
        case Kind::DataFileUnreadable:
            return WithCause(u"无法读取资源文件：" + path, problem.error);
        case Kind::DataFolderUnlisted:
            return WithCause(u"无法列出文件夹：" + path, problem.error);
        case Kind::SourceUnreadable:
            return WithCause(u"读取文件失败：" + path, problem.error);
        case Kind::WriteFailed:
            return WithCause(u"写入文件失败：" + path, problem.error);
        case Kind::DataFileChanged:
            return u"文件在生成词典时被改动：" + path;
        case Kind::OutOfMemory:
            return u"内存不足";
    }
    return path;
}

// Each line ends in its own line break, so the result can be written without adding one.
WideText DescribeDictionary(const WideText& mdxPath, long long entries, long long aliases,
                            const WideText& mddPath, long long dataFiles) {
    WideText text = u"词典：" + ShownPath(mdxPath) + u"（词条 " + DecimalText(entries) +
                    u" 条，别名 " + DecimalText(aliases) + u" 条）\n";
    // An empty `mddPath` means that no data file archive is reported: the second line is left out
    // and `dataFiles` is ignored.
    if (!mddPath.isEmpty())
        text.append(
            (u"资源库：" + ShownPath(mddPath) + u"（文件 " + DecimalText(dataFiles) + u" 个）\n")
                .view());
    return text;
}

// The option is made a WideText first, since two character pointers cannot be added.
WideText MissingOptionValue(const char16_t* option) { return WideText(option) + u" 后面缺少内容"; }

// The name is quoted at the end, so that an empty one shows as "" and stray blanks can be seen.
WideText BadDictionaryName(const WideText& name) {
    return u"词典名称不能为空，也不能含有 \\ / : * ? \" < > | ：\"" + name + u"\"";
}

}  // namespace folion
