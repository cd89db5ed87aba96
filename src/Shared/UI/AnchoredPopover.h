#pragma once

#include <QFrame>
#include <QPointer>

class QShortcut;

namespace Tessary {

// A frameless popup that hangs beside an anchor widget (usually the button that opens it) and
// hosts one content widget. GUI thread only.
//
// Placement: below the anchor, centred on it (the default; above it when there is no room below),
// or beside it towards the leading or the trailing side, vertically centred on it (on the other
// side when there is no room). Either way it is kept on the anchor's screen. It is placed again
// whenever its size changes while shown, so content that grows (rows that wrap) stays on screen.
//
// Open state: isOpen() is the binding value of the window's "is showing" flag. setOpen() shows or
// hides it and emits openChanged when the value changes; a click outside the popover or Escape
// closes it and emits openChanged(false) as well. Escape in a popup of the content (an open
// drop-down list) closes only that popup; the next Escape closes the popover.
//
// The anchor: a press on the anchor that closes the popover is not passed on to the anchor, so a
// button that toggles the popover closes it instead of opening it again at once. When the anchor
// is hidden (its row goes away, its window closes) the popover closes with it and emits
// openChanged(false).
//
// The anchor's shortcut: while the popover is open it holds the keyboard, so the shortcut of an
// anchor button (a toolbar button's, say) would never reach the button. The popover carries the
// same shortcut while it is open and closes on it, as a press on the anchor does.
//
// Modal windows: Qt closes every popup when a modal window opens. The popover treats that as a
// pause, not a close: it stays open (no openChanged), and it shows itself again once no modal
// window is left, unless setOpen(false) was called meanwhile. So an action of the content may run
// file panels and alerts and leave the popover open behind them when it gives up.
class AnchoredPopover : public QFrame
{
    Q_OBJECT

public:
    enum class Placement {
        below,
        leading,
        trailing,
    };

    // The popover is a child of the anchor (and so is destroyed with it).
    explicit AnchoredPopover(QWidget *anchor);
    ~AnchoredPopover() override;

    QWidget *anchor() const { return m_anchor; }

    Placement placement() const { return m_placement; }
    // Takes effect the next time the popover is placed (at once when it is shown).
    void setPlacement(Placement placement);

    // Takes ownership; replaces (and deletes) an earlier content widget. The popover takes the
    // content's size and follows its size changes.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }

    bool isOpen() const { return m_open; }
    // Opening needs a visible anchor; without one the call does nothing.
    void setOpen(bool open);

    // Where a popover of `size` goes for an anchor at `anchorRect` (global coordinates) within the
    // screen's `available` area: its top-left corner. Beside the anchor the gap is on the side that
    // faces it; `direction` tells which side is leading.
    static QPoint placedTopLeft(Placement placement, const QRect &anchorRect, const QSize &size, const QRect &available,
                                Qt::LayoutDirection direction);

    // True while the popover is open but hidden behind a modal window.
    bool isPausedForModal() const { return m_pausedForModal; }

signals:
    void openChanged(bool open);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAtAnchor();
    void takeAnchorShortcut();
    void placeAtAnchor();
    void focusFirstControl();
    void closeByUser();
    void judgeUnrequestedHide();
    void resumeIfNoModal();
    void setWatchingModals(bool watching);
    void updateApplicationFilter();
    static bool modalWindowIsUp();

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_content;
    QShortcut *m_anchorShortcut = nullptr;
    Placement m_placement = Placement::below;
    bool m_open = false;
    // Set while the popover hides itself, so hideEvent tells our own hides from Qt's.
    bool m_hidingOnPurpose = false;
    bool m_pausedForModal = false;
    bool m_watchingModals = false;
    bool m_filteringApplication = false;
    // Set while a key stroke that a popup above this one took as its Escape is still going on.
    bool m_escapeTakenAbove = false;
};

} // namespace Tessary
