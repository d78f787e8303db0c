/*
 * Runs the window in which a conversion is started, watched and stopped. OnStartConversion hands
 * the typed path and the ticked options to the RunWorker, whose signals drive the progress row
 * until OnRunFinished shows the result in the outcome rows. m_running gates starting, stopping,
 * drops and closing, and m_closing turns a close during a run into a stop followed by the close.
 * The path and the check boxes are kept in QSettings, so the constructor must build the rows
 * before it restores them.
 */
#include "gui/FolionWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "frontend/ProblemLog.h"
#include "gui/AboutBox.h"
#include "gui/FolionIcon.h"
#include "gui/PathBox.h"
#include "gui/QtText.h"

namespace folion::gui {

using mdx::DictionaryResult;

namespace {

// The check boxes are stored beside this under their own settingsKey; renaming a key loses the
// value a user has saved under it.
constexpr char kSourceFolderKey[] = "sourceFolder";

// Reading and writing both come through here, so they use the same store. QSettings cannot be
// copied: the returned temporary is built straight in the caller's variable.
QSettings WindowSettings() {
    return QSettings(QStringLiteral("Folion"), QStringLiteral("folion-gui"));
}

// The switch has no default, which lets the compiler warn about an outcome it does not name; such
// a value ends as critical, like the failures that break out.
QStyle::StandardPixmap OutcomeIcon(const RunResult& result) {
    switch (result.outcome) {
        case RunOutcome::Done:
            return CountProblems(result.problems) == 0 ? QStyle::SP_MessageBoxInformation
                                                       : QStyle::SP_MessageBoxWarning;
        case RunOutcome::EmptyPath:
        case RunOutcome::SourceMissing:
        case RunOutcome::SourceNotAFolder:
        case RunOutcome::OutputBusy:
        case RunOutcome::Interrupted:
            return QStyle::SP_MessageBoxWarning;
        case RunOutcome::SourceUnreachable:
        case RunOutcome::OutputFolderNotCreated:
        case RunOutcome::OutputNotCreated:
        case RunOutcome::SourceNotListed:
        case RunOutcome::Failed:
            break;
    }
    return QStyle::SP_MessageBoxCritical;
}

// The run's icon, made graver by a dictionary that was stopped, failed or lost some input.
QStyle::StandardPixmap OutcomeIcon(const RunResult& result,
                                   const std::optional<DictionaryResult>& dictionary,
                                   bool hasProblems) {
    QStyle::StandardPixmap icon = OutcomeIcon(result);
    if (!dictionary || icon != QStyle::SP_MessageBoxInformation) return icon;
    // Neither built nor interrupted means that the build itself failed; an interrupted build only
    // warns.
    if (!dictionary->built && !dictionary->interrupted) return QStyle::SP_MessageBoxCritical;
    // hasProblems is true from the first problem line on, so even a dictionary that was built
    // shows a warning then.
    if (dictionary->interrupted || hasProblems) return QStyle::SP_MessageBoxWarning;
    return icon;
}

// What the dictionary's build made, or why it made nothing: the same texts as the command's.
QString DescribeDictionaryOutcome(const DictionaryResult& dictionary) {
    // Interrupted is asked before built: a stopped build with built false would otherwise be told
    // as a failure with a reason.
    if (dictionary.interrupted) return ToQString(Say(texts::kDictionaryInterrupted));
    if (!dictionary.built)
        return ToQString(
            Say(texts::kDictionaryNotBuilt, {DescribeBuildProblem(dictionary.failure)}));
    QString made = ToQString(DescribeDictionary(dictionary.mdxPath, dictionary.entries,
                                                dictionary.aliases, dictionary.extraKeys,
                                                dictionary.mddPath, dictionary.dataFiles));
    // The text ends up in a label, where a trailing line end would show as an empty line.
    while (made.endsWith(QLatin1Char('\n')))
        made.chop(1);
    return made;
}

// mdxData, the folder that holds txt\ and data\, when the run got as far as creating it.
QString OutputFolderOf(const RunResult& result) {
    if (result.dataFolder.isEmpty()) return {};
    QDir data(ToLocalPath(result.dataFolder));
    // From "mdxData/data" this goes to "mdxData". cdUp fails when the parent does not exist, and
    // ShowOutcome takes the empty answer as no folder to open.
    if (!data.cdUp()) return {};
    return data.absolutePath();
}

}  // namespace

FolionWindow::FolionWindow(QWidget* parent) : QDialog(parent) {
    // A window of its own with a taskbar entry, not a dialog over some other window.
    setWindowFlags(Qt::Window);
    setWindowTitle(ToQString(Say(texts::kWindowTitle)));
    setWindowIcon(FolionIcon());
    setAcceptDrops(true);

    // Created before the rows, because MakePathRow puts the same action into the drop-down menu.
    m_aboutAction = new QAction(ToQString(Say(texts::kAboutMenuEntry)), this);
    m_aboutAction->setObjectName(QStringLiteral("aboutAction"));
    connect(m_aboutAction, &QAction::triggered, this, &FolionWindow::ShowAbout);
    addAction(m_aboutAction);
    // A right click on the window shows the window's own actions, so the action added above needs
    // no menu code here.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MakePathRow());
    layout->addLayout(MakeOptionBoxes());
    layout->addLayout(MakeProgressRow());
    layout->addLayout(MakeOutcomeRows());
    // OK comes last in the tab order: the path box, first, has the focus when the window opens.
    m_okButton = new QPushButton(ToQString(Say(texts::kOkButton)), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &FolionWindow::OnStartConversion);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    layout->addStretch();
    layout->addLayout(buttonRow);

    m_worker = new RunWorker(this);
    m_worker->setObjectName(QStringLiteral("runWorker"));
    connect(m_worker, &RunWorker::Progress, this, &FolionWindow::OnRunProgress);
    connect(m_worker, &RunWorker::BuildingDictionary, this, &FolionWindow::OnBuildingDictionary);
    connect(m_worker, &RunWorker::Finished, this, &FolionWindow::OnRunFinished);

    RestoreSettings();
    // Measured after the rows are built, with the progress and outcome rows hidden, so the window
    // opens without room for them.
    resize(560, sizeHint().height());
}

// A run under way stops before the window goes; its last signals are not for a window that is
// half destroyed.
FolionWindow::~FolionWindow() {
    // The stop must be requested before the wait, or closing would last as long as the rest of the
    // run.
    m_worker->RequestStop();
    m_worker->Wait();
    // The worker is a child object and is deleted only after this body, when the window's own
    // members are already gone.
    disconnect(m_worker, nullptr, this, nullptr);
    SaveSettings();
}

// Creates m_pathBox, from which every start and save reads the source path.
QLayout* FolionWindow::MakePathRow() {
    auto* label = new QLabel(ToQString(Say(texts::kSourceFolderLabel)), this);
    m_pathBox = new PathBox(this);
    m_pathBox->setObjectName(QStringLiteral("pathBox"));
    label->setBuddy(m_pathBox);

    m_browseButton = new QPushButton(ToQString(Say(texts::kBrowseButton)), this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    // In a QDialog a push button is auto-default: with the focus on it, Enter would press it
    // instead of OK.
    m_browseButton->setAutoDefault(false);
    connect(m_browseButton, &QPushButton::clicked, this, &FolionWindow::OnBrowse);

    auto* menu = new QMenu(this);
    menu->addAction(m_aboutAction);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setToolTip(ToQString(Say(texts::kMenuButtonTip)));
    m_menuButton->setArrowType(Qt::DownArrow);
    // A click opens the menu at once; the button has no action of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(menu);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_pathBox, 1);
    row->addWidget(m_browseButton);
    row->addWidget(m_menuButton);
    return row;
}

// The boxes are stored in the order of kOptionBoxes. ChosenOptions, RestoreSettings and
// SaveSettings pair the two by index, so nothing may be inserted into m_optionBoxes elsewhere.
QLayout* FolionWindow::MakeOptionBoxes() {
    auto* column = new QVBoxLayout;
    for (const OptionBox& option : kOptionBoxes) {
        auto* box = new QCheckBox(ToQString(Say(option.label)), this);
        box->setObjectName(QString::fromLatin1(option.settingsKey));
        column->addWidget(box);
        m_optionBoxes.push_back(box);
    }
    return column;
}

// Bar, label and stop button share one parent widget, so SetRunning shows or hides them with a
// single call.
QLayout* FolionWindow::MakeProgressRow() {
    m_progressRow = new QWidget(this);
    m_progressBar = new QProgressBar(m_progressRow);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setTextVisible(false);
    m_progressLabel = new QLabel(m_progressRow);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_stopButton = new QPushButton(ToQString(Say(texts::kStopButton)), m_progressRow);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    // Enter pressed twice must not stop the run it has just started.
    m_stopButton->setAutoDefault(false);
    connect(m_stopButton, &QPushButton::clicked, this, &FolionWindow::OnStopConversion);

    auto* row = new QHBoxLayout(m_progressRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_progressBar, 1);
    row->addWidget(m_progressLabel);
    row->addWidget(m_stopButton);
    m_progressRow->hide();

    auto* layout = new QVBoxLayout;
    layout->addWidget(m_progressRow);
    return layout;
}

// Builds the summary row and, below it, the problem list with the button that folds it out. All of
// it stays hidden until ShowOutcome has something to tell.
QLayout* FolionWindow::MakeOutcomeRows() {
    m_outcomeRow = new QWidget(this);
    m_outcomeIcon = new QLabel(m_outcomeRow);
    m_outcomeLabel = new QLabel(m_outcomeRow);
    m_outcomeLabel->setObjectName(QStringLiteral("outcomeLabel"));
    // Wrapping makes the label's height depend on the window's width, which is why FitHeight is
    // called after the text changes.
    m_outcomeLabel->setWordWrap(true);
    m_outcomeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openOutputButton = new QPushButton(ToQString(Say(texts::kOpenOutputFolder)), m_outcomeRow);
    m_openOutputButton->setObjectName(QStringLiteral("openOutputButton"));
    m_openOutputButton->setAutoDefault(false);
    connect(m_openOutputButton, &QPushButton::clicked, this, &FolionWindow::OnOpenOutputFolder);

    auto* row = new QHBoxLayout(m_outcomeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_outcomeIcon, 0, Qt::AlignTop);
    row->addWidget(m_outcomeLabel, 1);
    row->addWidget(m_openOutputButton, 0, Qt::AlignTop);

    m_problemsToggle = new QToolButton(this);
    m_problemsToggle->setObjectName(QStringLiteral("problemsToggle"));
    m_problemsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_problemsToggle->setArrowType(Qt::RightArrow);
    m_problemsToggle->setCheckable(true);
    m_problemsToggle->setAutoRaise(true);
    m_problemList = new QPlainTextEdit(this);
    m_problemList->setObjectName(QStringLiteral("problemList"));
    m_problemList->setReadOnly(true);
    m_problemList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_problemList->setMinimumHeight(160);
    connect(m_problemsToggle, &QToolButton::toggled, this, [this](bool open) {
        m_problemsToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_problemList->setVisible(open);
        // The window grows to show the list and shrinks back when it closes.
        if (!open) resize(width(), minimumSizeHint().height());
        // The shrink above goes by the minimum height, which can be too low for a wrapped summary;
        // this grows the window back as far as needed.
        FitHeight();
    });

    auto* layout = new QVBoxLayout;
    layout->addWidget(m_outcomeRow);
    layout->addWidget(m_problemsToggle);
    layout->addWidget(m_problemList, 1);
    // Sets the hidden starting state, so it must follow the creation of every widget it touches.
    ClearOutcome();
    return layout;
}

// A wrapped summary needs more height at the window's width than the layout asks for on its own.
void FolionWindow::FitHeight() {
    // Applies pending layout changes first, so that widgets just shown, hidden or filled count in
    // the height.
    layout()->activate();
    int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                               : layout()->totalSizeHint().height();
    // The window only grows here: at 300 with 340 needed it becomes 340, while one that is 400
    // high stays so.
    if (height() < needed) resize(width(), needed);
}

// Only fills the box; the path is looked at when a run starts.
void FolionWindow::SetSourcePath(const QString& path) { m_pathBox->setText(path); }

void FolionWindow::OnBrowse() {
    QString start = m_pathBox->text();
    // An empty or mistyped path is no folder, so the chooser opens in the home folder instead.
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
    QString folder =
        QFileDialog::getExistingDirectory(this, ToQString(Say(texts::kChooseSourceFolder)), start);
    // A cancelled chooser returns an empty string, and the typed path then stays. Qt returns
    // forward slashes, which are turned into the platform's own.
    if (!folder.isEmpty()) m_pathBox->setText(QDir::toNativeSeparators(folder));
}

void FolionWindow::OnStartConversion() {
    if (m_running) return;
    // Kept for the summary, which must name the path this run was given even if SetSourcePath
    // changes the box meanwhile.
    m_typedPath = FromQString(m_pathBox->text());
    SaveSettings();
    ClearOutcome();
    // When the worker does not start, SetRunning is not called: the controls stay enabled, and the
    // user can try again.
    if (!m_worker->Start(m_typedPath, ChosenOptions())) {
        m_outcomeIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16));
        m_outcomeLabel->setText(ToQString(Say(texts::kCannotStart)));
        m_outcomeRow->show();
        return;
    }
    // Must come before the first progress call, which returns at once unless m_running is set and
    // the stop button is enabled. The 0 of 0 then shows the busy bar.
    SetRunning(true);
    OnRunProgress(0, 0);
}

void FolionWindow::OnStopConversion() {
    if (!m_running) return;
    // This only asks. The window counts as running until the worker's Finished signal arrives.
    m_worker->RequestStop();
    // The disabled button is also the mark that a stop is under way: OnRunProgress and
    // OnBuildingDictionary test it, so late signals do not overwrite the stopping text.
    m_stopButton->setEnabled(false);
    m_progressLabel->setText(ToQString(Say(texts::kStopping)));
}

// Esc or the close box: a run under way is stopped first (the run removes its unfinished output
// and keeps the last good one), and the window closes once the worker has said it is done.
void FolionWindow::reject() {
    if (!m_running) {
        SaveSettings();
        QDialog::reject();
        return;
    }
    // OnRunFinished reads this and closes the window instead of showing an outcome. Until then the
    // window stays open, because QDialog ignores a close event while it is still visible after
    // reject.
    m_closing = true;
    OnStopConversion();
}

void FolionWindow::ShowAbout() {
    // exec runs an event loop of its own, so the signals of a run still reach the window while the
    // box is open.
    AboutBox about(this);
    about.exec();
}

void FolionWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the drag was accepted on entering, so a drag without a local path
    // is turned away here.
    if (!m_running && PathBox::LocalPathOf(event->mimeData())) event->acceptProposedAction();
}

void FolionWindow::dropEvent(QDropEvent* event) {
    // The path box is disabled during a run, but the window around it still takes events, so the
    // run is checked here too.
    if (!m_running && m_pathBox->TakeDrop(event->mimeData())) event->acceptProposedAction();
}

void FolionWindow::OnRunProgress(qint64 done, qint64 total) {
    if (!m_running || !m_stopButton->isEnabled()) return;  // stopping says so instead
    if (total > 0) {
        m_progressBar->setRange(0, static_cast<int>(std::min<qint64>(total, INT_MAX)));
        // QProgressBar ignores a value outside its range, so a done of 12 with a total of 10 is
        // shown as 10, a full bar.
        m_progressBar->setValue(static_cast<int>(std::min(done, total)));
    } else {
        m_progressBar->setRange(0, 0);  // busy: the total is not known yet
    }
    m_progressLabel->setText(ToQString(DescribeFilesDone(done, total)));
}

void FolionWindow::OnBuildingDictionary() {
    if (!m_running || !m_stopButton->isEnabled()) return;  // stopping says so instead
    m_progressBar->setRange(0, 0);                         // the build tells no progress of its own
    m_progressLabel->setText(ToQString(Say(texts::kBuildingDictionary)));
}

void FolionWindow::OnRunFinished() {
    // The worker is waited for before its result, dictionary and problem lines are read below.
    m_worker->Wait();
    SetRunning(false);
    // The stop that reject asked for is complete. The base class is called directly, as our own
    // reject has already done its part.
    if (m_closing) {
        SaveSettings();
        QDialog::reject();
        return;
    }
    ShowOutcome(m_worker->Result(), m_worker->Dictionary(), m_worker->ProblemLines());
}

void FolionWindow::OnOpenOutputFolder() {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_outputFolder))) return;
    // Below the summary, which stays.
    m_outcomeLabel->setText(
        m_outcomeText + u'\n' +
        ToQString(Say(texts::kCannotOpenFolder, {FromQString(m_outputFolder)})));
    FitHeight();
}

void FolionWindow::SetRunning(bool running) {
    m_running = running;
    // Read before anything is disabled, because disabling the focused widget makes Qt move the
    // focus.
    QWidget* focus = focusWidget();
    bool focusInRow = focus == m_pathBox || focus == m_okButton;
    m_pathBox->setEnabled(!running);
    m_browseButton->setEnabled(!running);
    for (QCheckBox* box : m_optionBoxes)
        box->setEnabled(!running);
    m_okButton->setEnabled(!running);
    // Enabling it again at each start also ends the stopping state that OnStopConversion left.
    m_stopButton->setEnabled(running);
    // The row has to be visible before its stop button is given the focus below.
    m_progressRow->setVisible(running);
    // A disabled widget cannot keep the focus: it waits on the stop button (which Enter does not
    // press) and comes back to the path box after the run.
    if (running && focusInRow) m_stopButton->setFocus(Qt::OtherFocusReason);
    // By now the inputs are enabled again. Focus that rests on another enabled widget is left
    // where it is.
    if (!running && (focus == nullptr || focus == m_stopButton || !focus->isEnabled()))
        m_pathBox->setFocus(Qt::OtherFocusReason);
}

void FolionWindow::ClearOutcome() {
    m_outcomeRow->hide();
    m_openOutputButton->hide();
    // If the list was open, this fires the toggled handler, which turns the arrow back and shrinks
    // the window. If it was closed nothing fires, so the list is also hidden explicitly below.
    m_problemsToggle->setChecked(false);
    m_problemsToggle->hide();
    m_problemList->clear();
    m_problemList->hide();
    m_outputFolder.clear();
}

// Relies on ClearOutcome having run at the start of the run: whatever is not set here, such as the
// problem list without any lines, stays hidden.
void FolionWindow::ShowOutcome(const RunResult& result,
                               const std::optional<DictionaryResult>& dictionary,
                               const std::vector<WideText>& lines) {
    int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_outcomeIcon->setPixmap(
        style()->standardIcon(OutcomeIcon(result, dictionary, !lines.empty())).pixmap(iconSize));
    m_outcomeText = ToQString(DescribeRunOutcome(result, m_typedPath));
    if (dictionary) m_outcomeText += u'\n' + DescribeDictionaryOutcome(*dictionary);
    m_outcomeLabel->setText(m_outcomeText);
    m_outcomeRow->show();

    // Stored in the member because OnOpenOutputFolder needs it at a later click.
    m_outputFolder = OutputFolderOf(result);
    // The folder's path can be known although the output was not created, or the folder can be
    // gone by now; the button is offered in neither case.
    bool hasOutput = result.outcome != RunOutcome::OutputNotCreated && !m_outputFolder.isEmpty() &&
                     QFileInfo(m_outputFolder).isDir();
    m_openOutputButton->setToolTip(m_outputFolder);
    m_openOutputButton->setVisible(hasOutput);

    if (lines.empty()) {
        FitHeight();
        return;
    }
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const WideText& line : lines)
        text.append(ToQString(line));
    // Filled while the list is still folded away; the user opens it with the toggle.
    m_problemList->setPlainText(text.join(QLatin1Char('\n')));
    m_problemsToggle->setText(
        ToQString(DescribeProblemListHeading(static_cast<long long>(lines.size()))));
    m_problemsToggle->show();
    // Comes last, when the texts and the visible widgets that decide the height are settled.
    FitHeight();
}

// Each row's choice gives the field of choices that its box sets, so another row in kOptionBoxes
// needs no change here. Fields without a box keep their initial values.
RunChoices FolionWindow::ChosenOptions() const {
    RunChoices choices;
    for (std::size_t i = 0; i < m_optionBoxes.size(); ++i)
        kOptionBoxes[i].choice(choices) = m_optionBoxes[i]->isChecked();
    return choices;
}

// A key that was never stored gives an invalid QVariant, which reads as an empty path and an
// unticked box, so a first start needs no special case.
void FolionWindow::RestoreSettings() {
    QSettings settings = WindowSettings();
    m_pathBox->setText(settings.value(QLatin1String(kSourceFolderKey)).toString());
    for (std::size_t i = 0; i < m_optionBoxes.size(); ++i) {
        QVariant checked = settings.value(QLatin1String(kOptionBoxes[i].settingsKey));
        m_optionBoxes[i]->setChecked(checked.toBool());
    }
}

// Called at each start and on closing, so the choices of a started run are kept even if the
// program ends abruptly later. QSettings writes pending values out when it is destroyed at the end
// of this method.
void FolionWindow::SaveSettings() const {
    QSettings settings = WindowSettings();
    settings.setValue(QLatin1String(kSourceFolderKey), m_pathBox->text());
    for (std::size_t i = 0; i < m_optionBoxes.size(); ++i)
        settings.setValue(QLatin1String(kOptionBoxes[i].settingsKey),
                          m_optionBoxes[i]->isChecked());
}

}  // namespace folion::gui
