// Every text that Folion shows the user, in Chinese and in English side by side: the command and
// the dialog say the same things in the same words.
//
// A text with blanks to fill names them {0}, {1}...; each language puts them where its grammar
// wants them. The Windows dialog speaks Chinese; the command and the Linux window follow the
// user's locale.
#pragma once

#include <initializer_list>

#include "convert/ConversionListener.h"
#include "convert/ConversionRun.h"
#include "folion/Version.h"
#include "mdx/BuildProblem.h"
#include "text/WideText.h"

namespace folion {

enum class Language { Chinese, English };

// Chinese when the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty begins with
// "zh", English otherwise: the order in which command-line programs look at them.
Language LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
// The same, from this process's environment.
Language LanguageOfEnvironment();
// The language of every text from now on, for the whole process; Chinese until set.
void SetLanguage(Language language);
Language CurrentLanguage();

// One text in both languages.
struct Text {
    const char16_t* chinese;
    const char16_t* english;
};

// The text in the current language, with {0}, {1}... replaced by the arguments.
WideText Say(const Text& text, std::initializer_list<WideText> arguments = {});

namespace texts {

// The run as a whole.
inline constexpr Text kEnterSourcePath{u"请输入源文件夹的路径。",
                                       u"Please type the path of the source folder."};
inline constexpr Text kSourceNotFound{u"找不到源文件夹：{0}", u"Source folder not found: {0}"};
inline constexpr Text kSourceNotAFolder{u"源路径不是文件夹：{0}",
                                        u"The source is not a folder: {0}"};
inline constexpr Text kSourceNotListed{
    u"无法列出源文件夹：{0}（{1}）。原有的 coverted.txt 保持不变。",
    u"Cannot list the source folder {0} ({1}). The earlier coverted.txt is kept as it was."};
inline constexpr Text kSourceUnreachable{u"无法访问源文件夹：{0}（{1}）",
                                         u"Cannot reach the source folder: {0} ({1})"};
inline constexpr Text kCannotCreateOutput{u"创建文件失败！", u"Could not create the file!"};
inline constexpr Text kCannotCreateOutputFile{u"创建文件失败！ {0}（{1}）",
                                              u"Could not create the file! {0} ({1})"};
inline constexpr Text kCannotCreateOutputFolder{u"无法创建输出文件夹：{0}（{1}）",
                                                u"Cannot create the output folder: {0} ({1})"};
inline constexpr Text kOutputBusy{
    u"另一个转换正在使用输出文件夹 {0}，请等它结束后再试。",
    u"Another conversion is using the output folder {0}; try again when it has finished."};
inline constexpr Text kOutOfMemory{u"内存不足，转换已停止。",
                                   u"Out of memory: the conversion stopped."};
inline constexpr Text kReadFailed{u"读取文件失败：{0}（{1}）", u"Cannot read the file {0} ({1})"};
inline constexpr Text kWriteFailed{u"写入文件失败：{0}（{1}）", u"Cannot write the file {0} ({1})"};
inline constexpr Text kInvalidArgument{
    u"内部错误：参数无效，转换已停止。",
    u"Internal error: an invalid argument stopped the conversion."};
inline constexpr Text kUnfinished{u"{0}。转换未完成，原有的 coverted.txt 保持不变。",
                                  u"{0}. The conversion did not finish; the earlier coverted.txt "
                                  u"is kept as it was."};
inline constexpr Text kInterrupted{
    u"已中断，转换未完成，原有的 coverted.txt 保持不变。",
    u"Interrupted: the conversion did not finish; the earlier coverted.txt is kept as it was."};

// The causes of OS errors.
inline constexpr Text kUnknownCause{u"未知原因", u"unknown cause"};
inline constexpr Text kNotFound{u"文件或文件夹不存在", u"no such file or folder"};
inline constexpr Text kAccessDenied{u"拒绝访问", u"access denied"};
inline constexpr Text kReadOnly{u"只读文件系统", u"read-only file system"};
inline constexpr Text kDiskFull{u"磁盘空间不足", u"disk full"};
inline constexpr Text kNotAFolder{u"路径中有一项不是文件夹", u"a part of the path is not a folder"};
inline constexpr Text kIsAFolder{u"这是一个文件夹", u"it is a folder"};
inline constexpr Text kNameTooLong{u"路径太长", u"path too long"};
inline constexpr Text kTooManyLinks{u"符号链接层数过多", u"too many levels of symbolic links"};
inline constexpr Text kAlreadyExists{u"已存在", u"already exists"};
inline constexpr Text kBusy{u"正被另一个程序使用", u"in use by another program"};
inline constexpr Text kOsInterrupted{u"操作被中断", u"interrupted"};
inline constexpr Text kInputOutput{u"输入/输出错误", u"input/output error"};
inline constexpr Text kSystemError{u"系统错误 {0}", u"system error {0}"};

// Problems met during a run, one line each.
inline constexpr Text kCopyFailed{u"无法复制文件：{0}（{1}）", u"Cannot copy {0} ({1})"};
inline constexpr Text kPageReadFailed{u"无法读取网页：{0}（{1}）",
                                      u"Cannot read the page {0} ({1})"};
inline constexpr Text kListFailed{u"无法列出文件夹：{0}（{1}）",
                                  u"Cannot list the folder {0} ({1})"};
inline constexpr Text kSpecialFileSkipped{u"已跳过不是普通文件的项目：{0}",
                                          u"Skipped what is not a regular file: {0}"};
inline constexpr Text kCycleSkipped{u"已跳过循环的文件夹链接：{0}（指回 {1}）",
                                    u"Skipped a folder link that loops: {0} (back to {1})"};
inline constexpr Text kDataFileRenamed{
    u"数据文件夹中已有同名的不同文件，改名为 \"{1}\"：{0}",
    u"Renamed \"{1}\" in the data folder, which holds another file of its name: {0}"};
inline constexpr Text kMissingLink{u"链接的网页不存在：{0} 中的 \"{1}\"（{2}）",
                                   u"Linked page missing: \"{1}\" in {0} ({2})"};
inline constexpr Text kOutsideLink{u"链接的网页不在词典中：{0} 中的 \"{1}\"（{2}）",
                                   u"Linked page outside the dictionary: \"{1}\" in {0} ({2})"};
inline constexpr Text kMissingDataFile{u"数据文件不存在：{0} 中的 \"{1}\"（{2}）",
                                       u"Data file missing: \"{1}\" in {0} ({2})"};
inline constexpr Text kHeadwordCollision{u"词头重复：\"{0}\"：{1} 与 {2}",
                                         u"Repeated headword \"{0}\": {1} and {2}"};
inline constexpr Text kEncodingUnavailable{
    u"本系统不支持网页声明的编码 {0}，这类网页改按 {1} 读取：{2}",
    u"This system lacks the encoding {0} that pages declare; such pages are read as {1}: {2}"};
inline constexpr Text kLeftoverRemoved{
    u"已删除未完成的转换或词典生成留下的文件：{0}",
    u"Removed what an unfinished run or dictionary build left: {0}"};

// The kinds of problems, as a summary counts them.
inline constexpr Text kCopyFailedKind{u"无法复制的文件", u"files not copied"};
inline constexpr Text kReadFailedKind{u"无法读取的网页", u"pages not read"};
inline constexpr Text kListFailedKind{u"无法列出的文件夹", u"folders not listed"};
inline constexpr Text kSpecialFileKind{u"跳过的特殊文件", u"special files skipped"};
inline constexpr Text kCycleKind{u"跳过的循环链接", u"folder link loops skipped"};
inline constexpr Text kDataFileRenamedKind{u"改名的数据文件", u"data files renamed"};
inline constexpr Text kMissingLinkKind{u"指向不存在网页的链接", u"links to missing pages"};
inline constexpr Text kOutsideLinkKind{u"指向词典之外网页的链接",
                                       u"links to pages outside the dictionary"};
inline constexpr Text kMissingDataFileKind{u"缺少的数据文件", u"missing data files"};
inline constexpr Text kHeadwordCollisionKind{u"重复的词头", u"repeated headwords"};
inline constexpr Text kEncodingUnavailableKind{u"不支持的网页编码",
                                               u"page encodings not available"};

// The summary of a finished run.
inline constexpr Text kDone{u"转换完成：网页 {0} 个，词条 {1} 条，复制文件 {2} 个。",
                            u"Done: {0} pages, {1} entries, {2} files copied."};
inline constexpr Text kUnusedFiles{u"其中 {0} 个没有网页用到。", u" No page uses {0} of them."};
inline constexpr Text kUnusedFilesHint{
    u"其中 {0} 个没有网页用到（--used-files-only 只复制网页用到的文件）。",
    u" No page uses {0} of them (--used-files-only copies only the files pages use)."};
inline constexpr Text kUnusedFilesLeftOut{u"没有网页用到的文件 {0} 个，未复制。",
                                          u" {0} files no page uses were left out."};
inline constexpr Text kProblemCount{u"{0} {1} 个", u"{0}: {1}"};
inline constexpr Text kListSeparator{u"；", u"; "};
inline constexpr Text kProblems{u"问题：{0}。", u"Problems: {0}."};
inline constexpr Text kProblemsHeading{u"问题：", u"Problems:"};
inline constexpr Text kListedWithVerbose{u"（用 -v 列出每一条）", u" (-v lists each one)"};
inline constexpr Text kDictionaryFile{u"词典源文件：{0}", u"Dictionary source text: {0}"};
inline constexpr Text kDataFolder{u"资源文件夹：{0}", u"Data folder: {0}"};

// The command line.
inline constexpr Text kErrorLine{u"folion: 错误: {0}", u"folion: error: {0}"};
inline constexpr Text kWarningLine{u"folion: 警告: {0}", u"folion: warning: {0}"};
inline constexpr Text kProgress{u"已处理文件 {0}/{1} 个（网页 {2} 个，复制 {3} 个），文件夹 {4} 个",
                                u"{0}/{1} files handled ({2} pages, {3} copied), {4} folders"};
inline constexpr Text kExtraArgument{u"多余的参数：{0}", u"Extra argument: {0}"};
inline constexpr Text kEncodingNameMissing{u"--encoding 后面缺少编码名称",
                                           u"--encoding needs the name of an encoding"};
inline constexpr Text kUnknownOption{u"未知选项：{0}", u"Unknown option: {0}"};
inline constexpr Text kSourceMissingArgument{u"缺少源文件夹", u"No source folder given"};
inline constexpr Text kSeeHelp{u"请用 folion --help 查看用法。", u"See folion --help for usage."};
inline constexpr Text kUnknownEncoding{u"不认识的编码：{0}", u"Unknown encoding: {0}"};
inline constexpr Text kHelp{
    u"用法：folion [选项] 源文件夹\n"
    u"      folion --pack MDXDATA文件夹 [--name 名称] [--title 标题] [--description 说明]\n"
    u"\n"
    u"把源文件夹中保存的网页转换为 MDX 词典的源文件：每个网页成为一个词条，写入源文件夹旁边的\n"
    u"mdxData/txt/coverted.txt；其他文件（图片、样式表、脚本）复制到 mdxData/data/。\n"
    u"\n"
    u"选项：\n"
    u"  --encoding 编码   既没有字节顺序标记、也没有声明编码（<meta charset>）的网页所用的\n"
    u"                    编码，如 GBK、UTF-8、936（默认为系统区域设置的编码）\n"
    u"  --keep-styles     把网页头部的样式表（<link rel=\"stylesheet\">、<style>）带进每个词条，\n"
    u"                    让词条看起来和原网站一样\n"
    u"  --utf8            以不带标记的 UTF-8 写词典源文件，而不是 UTF-16LE\n"
    u"  --used-files-only 只复制（和打包）网页用到的文件：src、链接和保留的样式表所指的文件，\n"
    u"                    以及这些样式表所指的文件\n"
    u"  --mdx             转换之后生成词典 mdxData/名称.mdx 和 mdxData/名称.mdd\n"
    u"  --pack 文件夹     不转换，用已有的 mdxData 文件夹（txt/coverted.txt、data/）生成词典\n"
    u"  --name 名称       词典的文件名（默认：源文件夹的名称；--pack 时为 dictionary）\n"
    u"  --title 标题      词典的标题（默认：源文件夹中 index 网页的词头，或名称）\n"
    u"  --description 说明  词典的说明\n"
    u"  --titles-only     词典只以网页标题为词头，不另加检索词（函数名、小标题、术语、网站\n"
    u"                    自带索引中的词条）\n"
    u"  --keys-in-text    把检索词也写进 coverted.txt（排在网页词条之后，并给网页词条加上锚点），\n"
    u"                    供用其他程序生成词典的用户使用\n"
    u"  -q, --quiet       不显示进度和总结，错误照常显示\n"
    u"  -v, --verbose     列出每一条警告\n"
    u"  --help            显示本帮助\n"
    u"  --version         显示版本\n"
    u"\n"
    u"退出状态：0 完成；1 完成，但有输入无法读取、复制或列出；2 无法运行；130 被中断。\n",
    u"Usage: folion [options] SOURCE_DIR\n"
    u"       folion --pack MDXDATA_DIR [--name NAME] [--title TEXT] [--description TEXT]\n"
    u"\n"
    u"Converts the saved HTML pages under SOURCE_DIR into an MDX dictionary source text: each\n"
    u"page becomes one entry of mdxData/txt/coverted.txt beside SOURCE_DIR, and every other file\n"
    u"(pictures, style sheets, scripts) is copied into mdxData/data/.\n"
    u"\n"
    u"Options:\n"
    u"  --encoding NAME   code page of pages that have no byte-order mark and declare no\n"
    u"                    encoding of their own (<meta charset>), such as GBK, UTF-8, 936\n"
    u"                    (default: the locale's)\n"
    u"  --keep-styles     bring each page's style sheets (<link rel=\"stylesheet\">, <style>)\n"
    u"                    into its entry, so that the dictionary looks like the site\n"
    u"  --utf8            write the dictionary source text as UTF-8 without a mark, not UTF-16LE\n"
    u"  --used-files-only copy (and pack) only the files that pages use: those their src values,\n"
    u"                    links and kept style sheets name, and those such style sheets name\n"
    u"  --mdx             after the run, build the dictionary: mdxData/NAME.mdx and NAME.mdd\n"
    u"  --pack DIR        no run: build the dictionary from an existing mdxData folder DIR\n"
    u"                    (DIR/txt/coverted.txt and DIR/data/)\n"
    u"  --name NAME       the dictionary's file name (default: the source folder's name;\n"
    u"                    \"dictionary\" with --pack)\n"
    u"  --title TEXT      the dictionary's title (default: the headword of the source folder's\n"
    u"                    index page, else NAME)\n"
    u"  --description TEXT  the dictionary's description\n"
    u"  --titles-only     key the dictionary by the page titles alone, without the keys it\n"
    u"                    adds for what people look up (names, headings, defined terms, the\n"
    u"                    site's own index)\n"
    u"  --keys-in-text    write those keys into coverted.txt too (after the page entries, with\n"
    u"                    the anchors they lead to), for dictionaries built with other programs\n"
    u"  -q, --quiet       no progress, no summary; errors are still shown\n"
    u"  -v, --verbose     list every warning\n"
    u"  --help            show this help\n"
    u"  --version         show the version\n"
    u"\n"
    u"Exit status: 0 done; 1 done, but some input could not be read, copied or listed; 2 could\n"
    u"not run; 130 interrupted.\n"};

// The dictionary build.
inline constexpr Text kDictionaryNotBuilt{
    u"{0}。词典未生成，原有的词典文件保持不变。",
    u"{0}. The dictionary was not built; the earlier dictionary files are kept as they were."};
inline constexpr Text kDictionaryInterrupted{
    u"已中断，词典未生成，原有的词典文件保持不变。",
    u"Interrupted: the dictionary was not built; the earlier dictionary files are kept as they "
    u"were."};
inline constexpr Text kKeysInTextNeedsRun{
    u"--keys-in-text 只能用于转换（需要源文件夹），不能与 --pack 一起使用",
    u"--keys-in-text goes with a run (a source folder), not with --pack"};
inline constexpr Text kKeysInTextWithTitlesOnly{u"--keys-in-text 与 --titles-only 不能一起使用",
                                                u"--keys-in-text cannot go with --titles-only"};
inline constexpr Text kKeysWrittenIntoText{u"已把检索词 {0} 个写入词典源文件。",
                                           u"{0} keys written into the source text."};
inline constexpr Text kKeysNotWrittenIntoText{
    u"{0}。检索词没有写入词典源文件，转换得到的 coverted.txt 保持不变。",
    u"{0}. The keys were not written into the source text; coverted.txt stays as the run wrote "
    u"it."};
inline constexpr Text kPackAlone{u"--pack 不能与源文件夹或 --mdx 一起使用",
                                 u"--pack cannot go with a source folder or --mdx"};
inline constexpr Text kDictionaryOptionsAlone{
    u"--name、--title、--description、--titles-only 只能与 --mdx 或 --pack 一起使用",
    u"--name, --title, --description and --titles-only go only with --mdx or --pack"};
inline constexpr Text kPackFolderNotFound{u"找不到 mdxData 文件夹：{0}",
                                          u"mdxData folder not found: {0}"};
inline constexpr Text kOptionValueMissing{u"{0} 后面缺少内容", u"{0} needs a value"};
inline constexpr Text kBadDictionaryName{
    u"词典名称不能为空，也不能含有 \\ / : * ? \" < > | ：\"{0}\"",
    u"A dictionary name cannot be empty or hold \\ / : * ? \" < > |: \"{0}\""};
inline constexpr Text kNoEntry{u"词典源文件中没有词条：{0}",
                               u"The source text holds no entry: {0}"};
inline constexpr Text kAtLine{u"{0} 第 {1} 行：{2}", u"{0}, line {1}: {2}"};
inline constexpr Text kUnterminatedEntry{u"这个词条没有结束行 \"</>\"",
                                         u"this entry has no closing line \"</>\""};
inline constexpr Text kEmptyHeadword{u"词头为空（词条的第一行是词头）",
                                     u"empty headword (an entry's first line is its headword)"};
inline constexpr Text kUtf16WithoutMark{
    u"词典源文件是没有字节顺序标记的 UTF-16：{0}（请以 UTF-16LE 加标记 FF FE 或以 UTF-8 保存）",
    u"The source text is UTF-16 without a byte-order mark: {0} (save it as UTF-16LE with the "
    u"mark FF FE, or as UTF-8)"};
inline constexpr Text kNulInText{u"含有空字符 (NUL)", u"holds a NUL character"};
inline constexpr Text kHeadwordTooLong{u"词头太长（{0} 字节，最多 65535 字节）",
                                       u"headword too long ({0} bytes, at most 65535)"};
inline constexpr Text kLongHeadword{
    u"词头超过 255 字节（{0} 字节），有些词典程序不接受",
    u"headword over 255 bytes ({0} bytes), which some dictionary programs refuse"};
inline constexpr Text kDataCycleSkipped{u"已跳过循环的文件夹链接：{0}",
                                        u"Skipped a folder link that loops: {0}"};
inline constexpr Text kEmptyDataFileSkipped{u"已跳过空文件：{0}", u"Empty file skipped: {0}"};
inline constexpr Text kDataFileUnreadable{u"无法读取资源文件：{0}（{1}）",
                                          u"Cannot read the data file {0} ({1})"};
inline constexpr Text kDataFileChanged{u"文件在生成词典时被改动：{0}",
                                       u"The file changed while the dictionary was built: {0}"};
inline constexpr Text kOutOfMemoryShort{u"内存不足", u"Out of memory"};
inline constexpr Text kDictionaryMade{u"词典：{0}（词条 {1} 条，别名 {2} 条）",
                                      u"Dictionary: {0} ({1} entries, {2} aliases)"};
inline constexpr Text kDictionaryMadeWithKeys{
    u"词典：{0}（词条 {1} 条，别名 {2} 条，另加检索词 {3} 个）",
    u"Dictionary: {0} ({1} entries, {2} aliases, {3} keys added)"};
inline constexpr Text kResourcesMade{u"资源库：{0}（文件 {1} 个）", u"Resources: {0} ({1} files)"};

// The windows: the progress, the stop, and the list of problems.
inline constexpr Text kFilesDone{u"已处理 {0} 个文件", u"{0} files handled"};
inline constexpr Text kFilesDoneOfTotal{u"已处理 {0} / {1} 个文件", u"{0} of {1} files handled"};
inline constexpr Text kStopping{u"正在停止……", u"Stopping..."};
inline constexpr Text kProblemList{u"问题列表（{0} 条）", u"Problems ({0})"};
// Two sentences of one line.
inline constexpr Text kSentences{u"{0}{1}", u"{0} {1}"};
inline constexpr Text kCannotStart{u"无法开始转换：系统资源不足。",
                                   u"Cannot start the conversion: the system is out of resources."};

// The Windows dialog: its caption with what a run is doing, and the mark of problems left out of
// its message.
inline constexpr Text kCaptionWithState{u"{0} - {1}", u"{0} - {1}"};
inline constexpr Text kMoreProblems{u"……", u"..."};

// The Linux window.
inline constexpr Text kWindowTitle{u"Folion", u"Folion"};
inline constexpr Text kSourceFolderLabel{u"源文件夹(&S)：", u"&Source folder:"};
inline constexpr Text kBrowseButton{u"浏览…", u"Browse..."};
inline constexpr Text kChooseSourceFolder{u"选择源文件夹", u"Choose the source folder"};
inline constexpr Text kOkButton{u"确定", u"OK"};
inline constexpr Text kStopButton{u"取消", u"Cancel"};
inline constexpr Text kMenuButtonTip{u"菜单", u"Menu"};
inline constexpr Text kOpenOutputFolder{u"打开输出文件夹(&O)", u"&Open the output folder"};
inline constexpr Text kUtf8OutputOption{
    u"以 UTF-8 写词典源文件（不带标记，而不是 UTF-16LE）",
    u"Write the dictionary source text as UTF-8 (without a mark, not UTF-16LE)"};
inline constexpr Text kKeepStylesOption{
    u"保留样式表（把网页头部的样式表带进每个词条）",
    u"Keep the style sheets (bring the style sheets of each page's head into its entry)"};
inline constexpr Text kUsedFilesOnlyOption{
    u"只复制网页用到的文件（没有网页用到的文件不进资源文件夹和 .mdd）",
    u"Copy only the files pages use (the others stay out of the data folder and the .mdd)"};
inline constexpr Text kBuildDictionaryOption{u"生成词典（.mdx/.mdd）",
                                             u"Build the dictionary (.mdx/.mdd)"};
inline constexpr Text kTitlesOnlyOption{
    u"词典只以网页标题为词头（不加函数名、小标题、术语等检索词）",
    u"Key the dictionary by the page titles alone (no keys for names, headings, terms)"};
inline constexpr Text kBuildingDictionary{u"正在生成词典……", u"Building the dictionary..."};
inline constexpr Text kErrorLinePrefix{u"错误：", u"Error: "};
inline constexpr Text kWarningLinePrefix{u"警告：", u"Warning: "};
inline constexpr Text kCannotOpenFolder{u"无法打开文件夹：{0}", u"Cannot open the folder {0}"};
inline constexpr Text kNoDisplay{
    u"找不到图形显示，无法打开窗口。请在桌面中运行 folion-gui，或改用 folion 命令。",
    u"No graphical display: the window cannot open. Run folion-gui on a desktop, or use the "
    u"folion command."};
inline constexpr Text kAboutMenuEntry{u"关于 Folion(&A)...", u"&About Folion..."};
inline constexpr Text kAboutCaption{u"关于 Folion", u"About Folion"};
inline constexpr Text kAboutVersion{u"Folion，" FOLION_VERSION_SHORT u" 版",
                                    u"Folion, version " FOLION_VERSION_SHORT};
inline constexpr Text kAboutDescription{u"HTML 网页转 MDX 词典源文件",
                                        u"HTML pages to MDX dictionary source text"};

}  // namespace texts

// The cause of an OS error, such as "拒绝访问".
WideText DescribeOsError(platform::OsError error);
// One line about one problem, naming the path and the cause.
WideText DescribeProblem(const Problem& problem);
// One line about a file that a run or a build that did not finish left, which a run removed.
WideText DescribeLeftoverRemoved(const WideText& path);
// The name of a kind of problem for a summary, such as "无法复制的文件".
WideText DescribeProblemKind(ProblemKind kind);
// The counts by kind of the problems a run met, such as "无法复制的文件 2 个；重复的词头 1 个";
// empty when there were none.
WideText DescribeProblemCounts(const ProblemCounts& problems);
// The first line of a finished run's summary: pages, entries, files copied, and how many files
// no page uses; with `optionHint`, naming the option that leaves them out.
WideText DescribeDone(const RunResult& result, bool optionHint = false);
// Why a run could not run or did not finish, for every outcome but Done; `typedPath` is the
// source as the user typed it, which is how a missing one is named.
WideText DescribeFailure(const RunResult& result, const WideText& typedPath = {});
// One line about a problem of a dictionary build, naming the line or the file.
WideText DescribeBuildProblem(const mdx::BuildProblem& problem);
// What a dictionary build made, for the summary: one line per file.
WideText DescribeDictionary(const WideText& mdxPath, long long entries, long long aliases,
                            long long extraKeys, const WideText& mddPath, long long dataFiles);
// A number in decimal digits.
WideText DecimalText(long long value);
// A path as the user's system writes it.
WideText ShownPath(const WideText& path);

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
