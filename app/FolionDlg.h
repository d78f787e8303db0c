// The main dialog: the source folder's path box and the OK button that converts the folder.
//
// A run happens on a worker thread, so that the dialog keeps painting and can be closed on a
// big tree: the caption shows the progress, the OK button stays disabled until the run is over,
// and Esc or the close box stop the run cleanly before the program ends.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

#include "app/RunListener.h"
#include "app/framework/MessageMap.h"
#include "app/framework/ModalDialog.h"
#include "convert/ConversionRun.h"

namespace folion {

class CFolionDlg : public framework::CModalDialog {
public:
    CFolionDlg();
    ~CFolionDlg() override;

protected:
    bool OnMessage(const framework::Message& message, INT_PTR& answer) override;
    void DoDataExchange(framework::CDataExchange& exchange) override;
    bool OnInitDialog() override;
    void OnCancel() override;

    bool OnSysCommand(WPARAM nID, LPARAM lParam);
    bool OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnStartConversion();
    void OnRunProgress(WPARAM files, LPARAM);
    void OnRunFinished(WPARAM, LPARAM);

private:
    void ShowOutcome(const RunResult& result) const;
    void ShowState(const WideText& state) const;
    void WaitForRun();

    static const framework::MessageMap<CFolionDlg> kMessageMap;

    HICON m_hIcon;
    framework::CEdit m_pathEdit;
    // The run owns the txt and data folder paths and the dictionary source text file.
    RunListener m_listener;
    CConversionRun m_run;
    std::thread m_worker;
    WideText m_typedPath;
    RunResult m_result;  // written by the worker, read after it has ended
    std::wstring m_caption;
    bool m_running = false;
    bool m_closing = false;  // Esc or the close box came during a run
    bool m_focusWasOnOK = false;
};

}  // namespace folion
