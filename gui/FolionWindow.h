// The main window: the source folder's path box, the options, and the OK button that converts
// the folder on a worker thread (and builds its dictionary, when that option is ticked).
//
// While a run lasts the path box, the options and OK are disabled, a progress bar counts the
// files and the stop button stops the run or the dictionary's build cleanly (the earlier output
// and the earlier dictionary stay). At the end one line sums the run up (and a line or two more
// name the dictionary's files), a button opens the output folder, and every problem is listed in
// a box that opens on request. Esc or the close box stop a run under way before the window
// closes. Every text is in the user's language (frontend/Messages.h).
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "gui/RunChoices.h"
#include "gui/RunWorker.h"

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace folion::gui {

class PathBox;

class FolionWindow : public QDialog {
    Q_OBJECT

public:
    explicit FolionWindow(QWidget* parent = nullptr);
    ~FolionWindow() override;

    void SetSourcePath(const QString& path);
    bool IsRunning() const { return m_running; }

public slots:
    void OnStartConversion();
    void OnStopConversion();
    void ShowAbout();
    void reject() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLayout* MakePathRow();
    QLayout* MakeOptionBoxes();
    QLayout* MakeProgressRow();
    QLayout* MakeOutcomeRows();
    void OnBrowse();
    void OnRunProgress(qint64 done, qint64 total);
    void OnBuildingDictionary();
    void OnRunFinished();
    void OnOpenOutputFolder();
    void SetRunning(bool running);
    void FitHeight();
    void ClearOutcome();
    void ShowOutcome(const RunResult& result,
                     const std::optional<mdx::DictionaryResult>& dictionary,
                     const std::vector<WideText>& lines);
    RunChoices ChosenOptions() const;
    void RestoreSettings();
    void SaveSettings() const;

    PathBox* m_pathBox = nullptr;
    QPushButton* m_browseButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QAction* m_aboutAction = nullptr;
    std::vector<QCheckBox*> m_optionBoxes;  // one per line of kOptionBoxes
    QWidget* m_progressRow = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QPushButton* m_stopButton = nullptr;
    QWidget* m_outcomeRow = nullptr;
    QLabel* m_outcomeIcon = nullptr;
    QLabel* m_outcomeLabel = nullptr;
    QPushButton* m_openOutputButton = nullptr;
    QToolButton* m_problemsToggle = nullptr;
    QPlainTextEdit* m_problemList = nullptr;
    QPushButton* m_okButton = nullptr;

    RunWorker* m_worker = nullptr;  // a child, so that tests can find it
    WideText m_typedPath;
    QString m_outcomeText;
    QString m_outputFolder;
    bool m_running = false;
    bool m_closing = false;  // Esc or the close box came during a run
};

}  // namespace folion::gui
