#include "convert/Messages.h"

#include <string>

#include "text/Exceptions.h"

namespace folion {

namespace {

WideText WithCause(const WideText& text, platform::OsError error) {
    return text + u"（" + DescribeOsError(error) + u"）";
}

}  // namespace

WideText DecimalText(long long value) {
    std::string digits = std::to_string(value);
    return WideText(std::u16string(digits.begin(), digits.end()));
}

WideText ShownPath(const WideText& path) { return WideText(platform::displayPath(path.view())); }

WideText DescribeOsError(platform::OsError error) {
    switch (platform::classifyError(error)) {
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
        case platform::ErrorKind::Other:
            break;
    }
    return u"系统错误 " + DecimalText(error);
}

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
        case ProblemKind::DataFileRenamed:
            return u"数据文件夹中已有同名的不同文件，改名为 \"" + problem.detail + u"\"：" + path;
        case ProblemKind::MissingLink:
            return u"链接的网页不存在：" + path + u" 中的 \"" + problem.other + u"\"（" +
                   ShownPath(problem.detail) + u"）";
        case ProblemKind::OutsideLink:
            return u"链接的网页不在词典中：" + path + u" 中的 \"" + problem.other + u"\"（" +
                   ShownPath(problem.detail) + u"）";
        case ProblemKind::HeadwordCollision:
            return u"词头重复：\"" + problem.detail + u"\"：" + path + u" 与 " + other;
        case ProblemKind::EncodingUnavailable:
            return u"本系统不支持网页声明的编码 " + problem.detail + u"，这类网页改按 " +
                   problem.other + u" 读取：" + path;
    }
    return path;
}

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
        case ProblemKind::DataFileRenamed:
            return u"改名的数据文件";
        case ProblemKind::MissingLink:
            return u"指向不存在网页的链接";
        case ProblemKind::OutsideLink:
            return u"指向词典之外网页的链接";
        case ProblemKind::HeadwordCollision:
            return u"重复的词头";
        case ProblemKind::EncodingUnavailable:
            return u"不支持的网页编码";
    }
    return u"";
}

WideText DescribeFailure(const RunResult& result) {
    WideText path = ShownPath(result.errorPath);
    switch (result.outcome) {
        case RunOutcome::OutputNotCreated:
            return WithCause(kCannotCreateOutput + (u" " + path), result.osError);
        case RunOutcome::SourceNotListed:
            return WithCause(u"无法列出源文件夹：" + path, result.osError);
        case RunOutcome::Failed:
            if (result.outOfMemory) return u"内存不足，转换已停止。";
            if (result.errorCause == CFileException::genericException)
                return WithCause(u"读取文件失败：" + path, result.osError);
            if (result.errorPath.isEmpty()) return u"内部错误：参数无效，转换已停止。";
            return WithCause(u"写入文件失败：" + path, result.osError);
        default:
            return u"";
    }
}

WideText DescribeFilesDone(long long done, long long total) {
    if (total <= 0) return u"已处理 " + DecimalText(done) + u" 个文件";
    return u"已处理 " + DecimalText(done) + u" / " + DecimalText(total) + u" 个文件";
}

WideText DescribeRunSummary(const RunResult& result) {
    const ConversionProgress& done = result.progress;
    WideText summary = u"转换完成：网页 " + DecimalText(done.pages) + u" 个，词条 " +
                       DecimalText(done.entries) + u" 条，复制文件 " +
                       DecimalText(done.filesCopied) + u" 个。";
    WideText problems;
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        if (result.problems[kind] == 0) continue;
        if (!problems.isEmpty()) problems.append(u"；");
        problems.append((DescribeProblemKind(static_cast<ProblemKind>(kind)) + u" " +
                         DecimalText(result.problems[kind]) + u" 个")
                            .view());
    }
    if (!problems.isEmpty()) summary.append((u"问题：" + problems + u"。").view());
    return summary;
}

WideText DescribeProblemListHeading(long long count) {
    return u"问题列表（" + DecimalText(count) + u" 条）";
}

WideText DescribeRunOutcome(const RunResult& result, const WideText& typedPath) {
    switch (result.outcome) {
        case RunOutcome::EmptyPath:
            return kEnterSourcePath;
        case RunOutcome::SourceMissing:
            return kSourceNotFound + typedPath;
        case RunOutcome::OutputNotCreated:
            return DescribeFailure(result);
        case RunOutcome::SourceNotListed:
            return DescribeFailure(result) + u"。" + kOutputKept;
        case RunOutcome::Failed:
            return DescribeFailure(result) + u"。" + kRunNotFinished;
        case RunOutcome::Interrupted:
            return kRunInterrupted;
        case RunOutcome::Done:
            break;
    }
    return DescribeRunSummary(result);
}

}  // namespace folion
