#pragma once

#include <QFrame>
#include <QPointer>

namespace Tessary {

// A frameless popup that hangs below an anchor widget (usually the button that opens it) and
// hosts one content widget. GUI thread only.
//
// Open state: isOpen() is the binding value of the window's "is showing" flag. setOpen() shows or
// hides it and emits openChanged when the value changes; a click outside the popover or Escape
// closes it and emits openChanged(false) as well.
//
// The anchor: a press on the anchor that closes the popover is not passed on to the anchor, so a
// button that toggles the popover closes it instead of opening it again at once.
//
// Modal windows: Qt closes every popup when a modal window opens. The popover treats that as a
// pause, not a close: it stays open (no openChanged), and it shows itself again once no modal
// window is left, unless setOpen(false) was called meanwhile. So an action of the content may run
// file panels and alerts and leave the popover open behind them when it gives up.
class AnchoredPopover : public QFrame
{
    Q_OBJECT

public:
    // The popover is a child of the anchor (and so is destroyed with it).
    explicit AnchoredPopover(QWidget *anchor);
    ~AnchoredPopover() override;

    QWidget *anchor() const { return m_anchor; }

    // Takes ownership; replaces (and deletes) an earlier content widget. The popover takes the
    // content's size and follows its size changes.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }

    bool isOpen() const { return m_open; }
    // Opening needs a visible anchor; without one the call does nothing.
    void setOpen(bool open);

    // True while the popover is open but hidden behind a modal window.
    bool isPausedForModal() const { return m_pausedForModal; }

signals:
    void openChanged(bool open);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAtAnchor();
    void focusFirstControl();
    void closeByUser();
    void judgeUnrequestedHide();
    void resumeIfNoModal();
    void setWatchingModals(bool watching);
    static bool modalWindowIsUp();

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_content;
    bool m_open = false;
    // Set while the popover hides itself, so hideEvent tells our own hides from Qt's.
    bool m_hidingOnPurpose = false;
    bool m_pausedForModal = false;
    bool m_watchingModals = false;
};

} // namespace Tessary
