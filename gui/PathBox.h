// The source folder's path box: typed, pasted, or dropped from a file manager.
//
// A file manager hands over a dropped or copied folder as a URL ("file:///home/a%20b"); the box
// takes the local path ("/home/a b") from it, since that is what the run reads.
#pragma once

#include <QLineEdit>
#include <QString>
#include <optional>

class QMimeData;

namespace folion::gui {

class PathBox : public QLineEdit {
    Q_OBJECT

public:
    explicit PathBox(QWidget* parent = nullptr);

    // The local path of the first file or folder that `data` carries as a URL, if any.
    static std::optional<QString> LocalPathOf(const QMimeData* data);
    // Takes a drop that names a local file or folder; false for anything else.
    bool TakeDrop(const QMimeData* data);
    // Pastes the clipboard, a copied file or folder as its local path.
    void Paste();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace folion::gui
