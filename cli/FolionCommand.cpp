// The `folion` command: one conversion run of the folder named on the command line.
#include <optional>
#include <string>

#include "cli/Console.h"
#include "cli/ConsoleReporter.h"
#include "cli/DictionaryCommand.h"
#include "convert/ConversionRun.h"
#include "convert/Messages.h"

namespace folion {

namespace {

enum ExitStatus { kDone = 0, kInputLost = 1, kCannotRun = 2, kInterrupted = 130 };

constexpr char16_t kVersion[] = u"folion 1.0.0.1\n";

constexpr char16_t kHelp[] =
    u"用法：folion [选项] 源文件夹\n"
    u"Usage: folion [options] SOURCE_DIR\n"
    u"      folion --pack MDXDATA_DIR [--name 名称] [--title 标题] [--description 说明]\n"
    u"\n"
    u"把源文件夹中保存的网页转换为 MDX 词典的源文件：每个网页成为一个词条，写入源文件夹旁边的\n"
    u"mdxData/txt/coverted.txt；其他文件（图片、样式表、脚本）复制到 mdxData/data/。\n"
    u"Converts the saved HTML pages under SOURCE_DIR into an MDX dictionary source text\n"
    u"(mdxData/txt/coverted.txt beside SOURCE_DIR) and copies every other file into "
    u"mdxData/data/.\n"
    u"\n"
    u"选项 Options:\n"
    u"  --encoding 编码   没有字节顺序标记的网页所用的编码，如 GBK、UTF-8、936\n"
    u"                    (code page of pages without a byte-order mark; default: the locale's)\n"
    u"  --utf8            以不带标记的 UTF-8 写词典源文件，而不是 UTF-16LE\n"
    u"                    (write the dictionary source text as UTF-8 without a mark)\n"
    u"  --mdx             转换之后生成词典 mdxData/名称.mdx 和 mdxData/名称.mdd\n"
    u"                    (then build the dictionary: NAME.mdx, and NAME.mdd for the data files)\n"
    u"  --pack 文件夹     不转换，用已有的 mdxData 文件夹 (txt/coverted.txt, data/) 生成词典\n"
    u"                    (build the dictionary from an existing mdxData folder, no conversion)\n"
    u"  --name 名称       词典的文件名（默认：源文件夹的名称；--pack 时为 dictionary）\n"
    u"                    (file name; default: the source folder's name, or \"dictionary\")\n"
    u"  --title 标题      词典的标题（默认：源文件夹中 index 网页的词头，或名称）\n"
    u"                    (title; default: the headword of the index page, or the name)\n"
    u"  --description 说明  词典的说明 (the dictionary's description)\n"
    u"  -q, --quiet       不显示进度和总结，错误照常显示 (no progress, no summary)\n"
    u"  -v, --verbose     列出每一条警告 (list every warning)\n"
    u"  --help            显示本帮助 (show this help)\n"
    u"  --version         显示版本 (show the version)\n"
    u"\n"
    u"退出状态 Exit status: 0 完成 done; 1 完成，但有输入无法读取、复制或列出 done, some input\n"
    u"lost; 2 无法运行 could not run; 130 被 Ctrl-C 中断 interrupted.\n";

struct CommandLine {
    std::optional<WideText> source;
    std::optional<WideText> encoding;
    bool utf8Output = false;
    DictionaryOptions dictionary;
    ReportOptions report;
    bool help = false;
    bool version = false;
    WideText error;  // a usage error, when not empty
};

std::string Narrow(const WideText& text) {
    std::string narrow;
    for (char16_t unit : text.view())
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    return narrow;
}

CommandLine ParseCommandLine(const std::vector<WideText>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size() && line.error.isEmpty(); ++i) {
        const WideText& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u"-") || argument == u"-") {
            if (line.source) {
                line.error = u"多余的参数：" + argument;
            } else {
                line.source = argument;
            }
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            line.help = true;
        } else if (argument == u"--version") {
            line.version = true;
        } else if (argument == u"--utf8") {
            line.utf8Output = true;
        } else if (argument == u"-q" || argument == u"--quiet") {
            line.report.quiet = true;
        } else if (argument == u"-v" || argument == u"--verbose") {
            line.report.verbose = true;
        } else if (argument == u"--encoding") {
            if (i + 1 < arguments.size()) {
                line.encoding = arguments[++i];
            } else {
                line.error = u"--encoding 后面缺少编码名称";
            }
        } else if (argument.startsWith(u"--encoding=")) {
            line.encoding = argument.midOf(11);
        } else if (ParseDictionaryOption(arguments, i, line.dictionary, line.error)) {
        } else {
            line.error = u"未知选项：" + argument;
        }
    }
    if (line.error.isEmpty())
        line.error = CheckDictionaryOptions(line.dictionary, line.source.has_value());
    if (line.error.isEmpty() && !line.source && !line.help && !line.version &&
        !line.dictionary.pack)
        line.error = u"缺少源文件夹";
    return line;
}

void PrintSummary(Console& console, const RunResult& result, bool verbose) {
    const ConversionProgress& done = result.progress;
    WideText summary = u"转换完成：网页 " + DecimalText(done.pages) + u" 个，词条 " +
                       DecimalText(done.entries) + u" 条，复制文件 " +
                       DecimalText(done.filesCopied) + u" 个。\n";
    WideText problems;
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        if (result.problems[kind] == 0) continue;
        if (!problems.isEmpty()) problems.append(u"；");
        problems.append((DescribeProblemKind(static_cast<ProblemKind>(kind)) + u" " +
                         DecimalText(result.problems[kind]) + u" 个")
                            .view());
    }
    if (!problems.isEmpty()) {
        summary.append((u"问题：" + problems + u"。").view());
        bool unlisted = result.problems[std::size_t(ProblemKind::MissingLink)] > 0 ||
                        result.problems[std::size_t(ProblemKind::HeadwordCollision)] > 0;
        if (unlisted && !verbose) summary.append(u"（用 -v 列出每一条）");
        summary.append(u"\n");
    }
    summary.append((u"词典源文件：" + ShownPath(result.outputFile) + u"\n").view());
    summary.append((u"资源文件夹：" + ShownPath(result.dataFolder) + u"\n").view());
    console.Write(platform::Stream::Out, summary);
}

int ReportOutcome(Console& console, const WideText& typedPath, const RunResult& result,
                  const CommandLine& line) {
    switch (result.outcome) {
        case RunOutcome::Done:
            if (!line.report.quiet) PrintSummary(console, result, line.report.verbose);
            return result.HasLostInput() ? kInputLost : kDone;
        case RunOutcome::EmptyPath:
            PrintError(console, kEnterSourcePath);
            return kCannotRun;
        case RunOutcome::SourceMissing:
            PrintError(console, kSourceNotFound + typedPath);
            return kCannotRun;
        case RunOutcome::OutputNotCreated:
            PrintError(console, DescribeFailure(result));
            return kCannotRun;
        case RunOutcome::Failed:
            PrintError(console,
                       DescribeFailure(result) + u"。转换未完成，原有的 coverted.txt 保持不变。");
            return kCannotRun;
        case RunOutcome::Interrupted:
            PrintError(console, u"已中断，转换未完成，原有的 coverted.txt 保持不变。");
            return kInterrupted;
    }
    return kCannotRun;
}

}  // namespace

int RunFolionCommand(const std::vector<WideText>& arguments, Console& console) {
    CommandLine line = ParseCommandLine(arguments);
    if (!line.error.isEmpty()) {
        PrintError(console, line.error + u"\n请用 folion --help 查看用法。");
        return kCannotRun;
    }
    if (line.help) {
        console.Write(platform::Stream::Out, kHelp);
        return kDone;
    }
    if (line.version) {
        console.Write(platform::Stream::Out, kVersion);
        return kDone;
    }
    if (line.dictionary.pack) return PackDictionary(console, line.dictionary, line.report);
    ConversionOptions options;
    options.utf8Output = line.utf8Output;
    if (line.encoding && !platform::findCodePage(Narrow(*line.encoding), options.pageCodePage)) {
        PrintError(console, u"不认识的编码：" + *line.encoding);
        return kCannotRun;
    }
    ConsoleReporter reporter(console, line.report);
    CConversionRun run(reporter, options);
    RunResult result = run.Run(*line.source);
    reporter.ClearProgress();
    int status = ReportOutcome(console, *line.source, result, line);
    if (line.dictionary.afterRun && result.outcome == RunOutcome::Done) {
        int built = BuildAfterRun(console, run, result, line.dictionary, line.report);
        if (built != 0 && built != kInputLost) return built;
        if (built == kInputLost) status = kInputLost;
    }
    return status;
}

}  // namespace folion
