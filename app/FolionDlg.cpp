#include "app/FolionDlg.h"

#include <exception>
#include <new>
#include <system_error>

#include "app/AboutDlg.h"
#include "frontend/Messages.h"
#include "frontend/ProblemLog.h"
#include "res/resource.h"

namespace folion {

namespace {

std::wstring ToWide(const WideText& text) {
    return std::wstring(text.view().begin(), text.view().end());
}

WideText FromWide(const std::wstring& text) {
    return WideText(std::u16string(text.begin(), text.end()));
}

// The counts by kind, then the first few problems by name: enough to find the files, without a
// message box taller than the screen.
WideText DescribeProblems(const RunResult& result, const RunListener& listener) {
    WideText text = Say(texts::kProblemsHeading) + u"\n";
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        if (result.problems[kind] == 0) continue;
        ProblemCounts one{};
        one[kind] = result.problems[kind];
        text.append((DescribeProblemCounts(one) + u"\n").view());
    }
    std::size_t named = 0;
    text.append(u'\n');
    for (const auto* lines : {&listener.LostInput(), &listener.Warnings()}) {
        for (const WideText& line : *lines) {
            if (named == RunListener::kProblemsNamed) break;
            text.append((line + u"\n").view());
            ++named;
        }
    }
    if (static_cast<std::int64_t>(named) < CountProblems(result.problems))
        text.append((Say(texts::kMoreProblems) + u"\n").view());
    return text;
}

}  // namespace

const framework::MessageMap<CFolionDlg> CFolionDlg::kMessageMap = {
    framework::OnMessage<&CFolionDlg::OnSysCommand>(WM_SYSCOMMAND),
    framework::OnMessage<&CFolionDlg::OnPaint>(WM_PAINT),
    framework::OnMessage<&CFolionDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
    framework::OnCommand<&CFolionDlg::OnStartConversion>(IDOK, BN_CLICKED),
    framework::OnMessage<&CFolionDlg::OnRunProgress>(kRunProgressMessage),
    framework::OnMessage<&CFolionDlg::OnRunFinished>(kRunFinishedMessage),
};

CFolionDlg::CFolionDlg()
    : CModalDialog(IDD_FOLION_DIALOG),
      m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_run(m_listener) {}

// Only reached with a run under way if the dialog failed in an unusual way: the run must not
// outlive the objects it reports to.
CFolionDlg::~CFolionDlg() {
    m_listener.RequestStop();
    WaitForRun();
}

bool CFolionDlg::OnMessage(const framework::Message& message, INT_PTR& answer) {
    return kMessageMap.Dispatch(*this, message, answer);
}

void CFolionDlg::DoDataExchange(framework::CDataExchange& exchange) {
    framework::BindControl(exchange, IDC_SOURCE_PATH, m_pathEdit);
}

bool CFolionDlg::OnInitDialog() {
    CModalDialog::OnInitDialog();

    HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE);
    if (systemMenu != nullptr) {
        wchar_t about[256] = {};
        LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 256);
        if (about[0] != L'\0') {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }

    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    m_caption = GetText();
    return true;  // the focus goes to the first tab stop, the OK button
}

// The system keeps the low four bits of a system command for itself.
bool CFolionDlg::OnSysCommand(WPARAM nID, LPARAM) {
    if ((static_cast<UINT>(nID) & 0xFFF0) != IDM_ABOUTBOX) return false;
    CAboutDlg about;
    about.DoModal();
    return true;
}

// Windows older than Vista draw a minimised dialog's client area themselves.
bool CFolionDlg::OnPaint() {
    if (!IsIconic()) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(m_hWnd, &rect);
    int x = (rect.right - rect.left - cxIcon + 1) / 2;
    int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

HCURSOR CFolionDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CFolionDlg::OnStartConversion() {
    if (m_running) return;
    HWND ok = GetDlgItem(IDOK);
    // A disabled button cannot keep the focus, and Esc must still reach the dialog.
    m_focusWasOnOK = GetFocus() == ok;
    if (m_focusWasOnOK) {
        SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_pathEdit.GetSafeHwnd()),
                     TRUE);
    }
    EnableWindow(ok, FALSE);

    WideText typed = FromWide(m_pathEdit.GetText());
    m_typedPath = typed;
    m_listener.Start(m_hWnd);
    m_running = true;
    try {
        m_worker = std::thread([this, typed] {
            RunResult result;
            try {
                result = m_run.Run(typed);
            } catch (const std::bad_alloc&) {
                result.outcome = RunOutcome::Failed;
                result.outOfMemory = true;
            } catch (const std::exception&) {
                result.outcome = RunOutcome::Failed;
            }
            m_result = std::move(result);
            m_listener.Finish();
        });
    } catch (const std::system_error&) {
        m_running = false;
        EnableWindow(ok, TRUE);
        ShowMessage(ToWide(Say(texts::kCannotStart)));
    }
}

void CFolionDlg::OnRunProgress(WPARAM files, LPARAM) {
    if (!m_running || m_closing) return;
    WideText count = DecimalText(static_cast<long long>(files));
    ShowState(Say(texts::kFilesDone, {count}));
}

void CFolionDlg::OnRunFinished(WPARAM, LPARAM) {
    WaitForRun();
    m_running = false;
    SetText(m_caption);
    if (m_closing) {
        EndDialog(IDCANCEL);
        return;
    }
    HWND ok = GetDlgItem(IDOK);
    EnableWindow(ok, TRUE);
    if (m_focusWasOnOK && GetFocus() == m_pathEdit.GetSafeHwnd())
        SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
    ShowOutcome(m_result);
}

// Esc or the close box: a run under way is stopped first (the run removes its unfinished output
// and keeps the last good one), and the dialog ends once the worker has said it is done.
void CFolionDlg::OnCancel() {
    if (!m_running) {
        CModalDialog::OnCancel();
        return;
    }
    if (m_closing) return;
    m_closing = true;
    m_listener.RequestStop();
    ShowState(Say(texts::kStopping));
}

// "Folion - 正在停止……": the caption, then what the run is doing.
void CFolionDlg::ShowState(const WideText& state) const {
    SetText(ToWide(Say(texts::kCaptionWithState, {FromWide(m_caption), state})));
}

void CFolionDlg::WaitForRun() {
    if (m_worker.joinable()) m_worker.join();
}

// One message at most for a run: why it could not run or did not finish, or, after a run that
// met problems, what they were. A clean run needs none: the caption and the button say it ended.
void CFolionDlg::ShowOutcome(const RunResult& result) const {
    WideText text;
    switch (result.outcome) {
        case RunOutcome::Done:
            if (CountProblems(result.problems) == 0) return;
            text = DescribeDone(result) + u"\n\n" + DescribeProblems(result, m_listener);
            break;
        case RunOutcome::Failed:
            text = DescribeFailure(result, m_typedPath);
            if (CountProblems(result.problems) > 0)
                text = text + u"\n\n" + DescribeProblems(result, m_listener);
            break;
        default:
            // A missing source is named as typed, not as prepared.
            text = DescribeFailure(result, m_typedPath);
            break;
    }
    ShowMessage(ToWide(text));
}

}  // namespace folion
