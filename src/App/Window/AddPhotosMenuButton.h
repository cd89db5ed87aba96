#pragma once

#include <QToolButton>

class QAction;

namespace Tessary {

// The toolbar's "Add" menu (object name "addPhotosMenu"): "Add Photos…" (Ctrl+O) and
// "Add Folder…" (Shift+Ctrl+O), each signalling its request. GUI thread only.
//
// The items and their shortcuts are enabled exactly while the button is (Qt would otherwise keep
// the shortcuts of a disabled button's menu working). For assistive technologies the button is
// "Add photos or folder": its press action adds photos, a named action "Add Folder" adds a folder.
class AddPhotosMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit AddPhotosMenuButton(QWidget *parent = nullptr);
    ~AddPhotosMenuButton() override;

    QAction *addPhotosAction() const { return m_addPhotos; }
    QAction *addFolderAction() const { return m_addFolder; }

    // The name of the accessibility action that adds a folder.
    static QString addFolderActionName();

signals:
    // "Add Photos…" and "Add Folder…" (their items, shortcuts or accessibility actions).
    void addPhotosRequested();
    void addFolderRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    QAction *m_addPhotos = nullptr;
    QAction *m_addFolder = nullptr;
};

} // namespace Tessary
