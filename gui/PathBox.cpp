/*
 * Turns what a drag or the clipboard carries into path text in a line edit. Pasting and dropping
 * both ask LocalPathOf first and leave to QLineEdit whatever names no local file. The paste key
 * and the context menu's paste entry both end in Paste, so they act alike.
 */
#include "gui/PathBox.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <memory>

namespace folion::gui {

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(true);
    setClearButtonEnabled(true);
}

// Only the first URL counts, even when a later one is local, and text is looked at only when there
// are no URLs. The prefix is tested before trimming, so a trailing newline does no harm but a
// leading blank means no path.
std::optional<QString> PathBox::LocalPathOf(const QMimeData* data) {
    if (data == nullptr) return std::nullopt;
    QUrl url;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty()) url = urls.first();
    } else if (data->hasText() && data->text().startsWith(QLatin1String("file://"))) {
        // A URL copied as text, from a terminal or a browser's address bar.
        url = QUrl(data->text().trimmed());
    }
    // When neither branch set it, url is still empty, and an empty QUrl is not a local file.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return std::nullopt;
    return url.toLocalFile();
}

bool PathBox::TakeDrop(const QMimeData* data) {
    std::optional<QString> path = LocalPathOf(data);
    if (!path) return false;
    // A drop replaces the whole text, whereas Paste inserts at the cursor.
    setText(*path);
    setFocus(Qt::OtherFocusReason);
    return true;
}

void PathBox::Paste() {
    // Needed because insert changes the text even in a read-only box.
    if (isReadOnly()) return;
    std::optional<QString> path = LocalPathOf(QGuiApplication::clipboard()->mimeData());
    if (path) {
        insert(*path);
    } else {
        paste();
    }
}

void PathBox::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Paste) {
        Paste();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The standard menu, with its paste entry going through Paste.
void PathBox::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // QLineEdit's own connection must go first, or one click would paste twice.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &PathBox::Paste);
    }
    menu->exec(event->globalPos());
}

void PathBox::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalPathOf(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void PathBox::dragMoveEvent(QDragMoveEvent* event) {
    // Qt asks again as the drag moves, so the answer must match dragEnterEvent's.
    if (LocalPathOf(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void PathBox::dropEvent(QDropEvent* event) {
    if (TakeDrop(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

}  // namespace folion::gui
