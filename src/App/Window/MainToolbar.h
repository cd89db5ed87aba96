#pragma once

#include <QColor>
#include <QRect>
#include <QToolBar>

class QLabel;

namespace Tessary {

class AddPhotosMenuButton;
class AppWordmark;

// The main window's toolbar: the application's wordmark at the leading edge, the title (the
// previewed photo's file name, or "Preview") centred over the whole width, and the trailing group
// of controls, for now the "Add" menu. It holds no state of its own: the window hands it the
// title and whether adding is possible, and carries out the two add requests. GUI thread only.
class MainToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit MainToolbar(QWidget *parent = nullptr);
    ~MainToolbar() override;

    // Shown verbatim (plain text), elided in the middle when the room is short.
    void setTitle(const QString &title);
    QString title() const { return m_titleText; }

    // The "Add" menu and its shortcuts; off while an import or an export runs.
    void setAddEnabled(bool enabled);

    // Appends a control to the trailing group, after the controls already there (the window's
    // other flows put their buttons here). The toolbar takes it over.
    void addTrailingControl(QWidget *control);

    // A band of the bar, from x `left` for `width` px (bar coordinates), drawn in `color` under the
    // items: the preview's backdrop runs on under the bar above the preview column. The title,
    // when it stands over the band, is drawn in `textColor` so that it reads on it.
    void setUnderlay(int left, int width, const QColor &color, const QColor &textColor);

    AppWordmark *wordmark() const { return m_wordmark; }
    QLabel *titleLabel() const { return m_title; }
    AddPhotosMenuButton *addMenu() const { return m_addMenu; }

    // The title of a previewed photo's file name, "Preview" without one.
    static QString titleText(const QString &previewedFilename);

signals:
    // The "Add" menu's "Add Photos…" and "Add Folder…".
    void addPhotosRequested();
    void addFolderRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeItems();
    void applyTitleColor();

    QWidget *m_content = nullptr;
    AppWordmark *m_wordmark = nullptr;
    QLabel *m_title = nullptr;
    QString m_titleText;
    QWidget *m_trailing = nullptr;
    AddPhotosMenuButton *m_addMenu = nullptr;
    QRect m_underlay;
    QColor m_underlayColor;
    QColor m_underlayTextColor;
};

} // namespace Tessary
