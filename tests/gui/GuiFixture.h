// What the window's tests share: fixture files on disk, texts written as the user reads them in
// either language, and a gate that holds a run after its first file.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include "gui/FolionWindow.h"
#include "gui/RunWorker.h"

namespace folion::gui_test {

using gui::FolionWindow;
using gui::RunWorker;

// The expected texts are literals here, not taken from the program.
inline QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// The tests run under a Chinese locale and under another one, and the window speaks the locale's
// language: Chinese when the first of LC_ALL, LC_MESSAGES and LANG that is set begins with "zh".
inline bool ChineseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return std::string_view(value).starts_with("zh");
    }
    return false;
}

// What the window says, in the language of the locale the test runs under.
inline QString Said(const char16_t* chinese, const char16_t* english) {
    return Text(ChineseLocale() ? chinese : english);
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Holds the window's run on its worker thread after the first file (or, for a run that builds
// the dictionary, just before the build), until Open: the test sees the window while a run is
// surely under way, and a stop surely comes before the run ends.
class RunGate {
public:
    enum class Hold { AfterFirstFile, BeforeDictionary };

    explicit RunGate(FolionWindow& window, Hold hold = Hold::AfterFirstFile)
        : m_worker(window.findChild<RunWorker*>()) {
        // A direct connection runs on the worker thread, inside the run.
        auto holdHere = [this] {
            if (m_open) return;
            m_held.release();
            m_proceed.acquire();
        };
        if (hold == Hold::AfterFirstFile) {
            m_connection = QObject::connect(
                m_worker, &RunWorker::Progress, m_worker,
                [holdHere](qint64 done, qint64) {
                    if (done == 1) holdHere();
                },
                Qt::DirectConnection);
        } else {
            m_connection = QObject::connect(m_worker, &RunWorker::BuildingDictionary, m_worker,
                                            holdHere, Qt::DirectConnection);
        }
    }
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;
    ~RunGate() {
        Open();
        QObject::disconnect(m_connection);
    }

    bool WaitUntilHeld() { return m_held.tryAcquire(1, 10000); }
    void Open() {
        if (m_open.exchange(true)) return;
        m_proceed.release();
    }

private:
    RunWorker* m_worker;
    QMetaObject::Connection m_connection;
    QSemaphore m_held;
    QSemaphore m_proceed;
    std::atomic<bool> m_open{false};
};

}  // namespace folion::gui_test
