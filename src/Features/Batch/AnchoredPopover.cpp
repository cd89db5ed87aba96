#include "Features/Batch/AnchoredPopover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace Tessary {

namespace {

// Space between the anchor's bottom edge and the popover.
constexpr int anchorGap = 4;

} // namespace

AnchoredPopover::AnchoredPopover(QWidget *anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The popover is exactly as large as its content and follows it when rows appear or vanish.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

AnchoredPopover::~AnchoredPopover()
{
    setWatchingModals(false);
}

void AnchoredPopover::setContentWidget(QWidget *content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void AnchoredPopover::setOpen(bool open)
{
    if (open) {
        // Without a visible anchor there is nothing to open below.
        if (!m_anchor || !m_anchor->isVisible())
            return;
        const bool changed = !m_open;
        m_open = true;
        if (!isVisible() && !m_pausedForModal) {
            if (modalWindowIsUp()) {
                m_pausedForModal = true;
                setWatchingModals(true);
            } else {
                showAtAnchor();
            }
        }
        if (changed)
            emit openChanged(true);
        return;
    }
    const bool changed = m_open;
    m_open = false;
    m_pausedForModal = false;
    setWatchingModals(false);
    if (isVisible()) {
        m_hidingOnPurpose = true;
        hide();
        m_hidingOnPurpose = false;
    }
    if (changed)
        emit openChanged(false);
}

void AnchoredPopover::showAtAnchor()
{
    if (!m_anchor || !m_anchor->isVisible()) {
        // Nothing to hang from (the window went away meanwhile): the popover counts as closed.
        if (m_open) {
            m_open = false;
            emit openChanged(false);
        }
        return;
    }
    setAttribute(Qt::WA_NoMouseReplay, false);
    adjustSize();
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPoint topLeft(anchorRect.center().x() - width() / 2, anchorRect.bottom() + 1 + anchorGap);
    if (const QScreen *screen = m_anchor->screen()) {
        const QRect available = screen->availableGeometry();
        topLeft.setX(
            std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() + 1 - width())));
        // Not enough room below: open above the anchor instead.
        if (topLeft.y() + height() > available.bottom() + 1
            && anchorRect.top() - anchorGap - height() >= available.top())
            topLeft.setY(anchorRect.top() - anchorGap - height());
    }
    move(topLeft);
    show();
    focusFirstControl();
}

void AnchoredPopover::focusFirstControl()
{
    if (!m_content)
        return;
    // The keyboard starts at the content's first control (the popover takes the keyboard from the
    // window while it is open).
    QWidget *candidate = m_content;
    do {
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() && candidate->isVisibleTo(this)) {
            candidate->setFocus(Qt::PopupFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    } while (candidate && candidate != m_content && m_content->isAncestorOf(candidate));
    m_content->setFocus(Qt::PopupFocusReason);
}

void AnchoredPopover::mousePressEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint())) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The press that closes the popover reaches the widget under the pointer as well (Qt replays
    // it), except on the anchor: there it would toggle the popover open again.
    const bool onAnchor = m_anchor && m_anchor->isVisible()
        && m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPosition().toPoint()));
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    event->accept();
    closeByUser();
}

void AnchoredPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        closeByUser();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AnchoredPopover::closeByUser()
{
    m_pausedForModal = false;
    setWatchingModals(false);
    m_hidingOnPurpose = true;
    hide();
    m_hidingOnPurpose = false;
    if (m_open) {
        m_open = false;
        emit openChanged(false);
    }
}

void AnchoredPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_hidingOnPurpose || !m_open)
        return;
    // Qt closed the popup by itself: because a modal window is opening (which is registered only
    // after the popup is gone), or because the application lost the focus. Tell them apart once
    // the modal window, if any, is up.
    QTimer::singleShot(0, this, &AnchoredPopover::judgeUnrequestedHide);
}

void AnchoredPopover::judgeUnrequestedHide()
{
    if (!m_open || isVisible() || m_pausedForModal)
        return;
    if (modalWindowIsUp()) {
        m_pausedForModal = true;
        setWatchingModals(true);
        return;
    }
    m_open = false;
    emit openChanged(false);
}

void AnchoredPopover::resumeIfNoModal()
{
    if (!m_pausedForModal || modalWindowIsUp())
        return;
    m_pausedForModal = false;
    setWatchingModals(false);
    if (m_open)
        showAtAnchor();
}

bool AnchoredPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watchingModals) {
        switch (event->type()) {
        case QEvent::WindowUnblocked:
        case QEvent::Hide:
        case QEvent::Close:
            if (watched->isWindowType() || (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())) {
                // The next modal window of a sequence opens right after the previous one
                // closes: look again once that has happened.
                QTimer::singleShot(0, this, &AnchoredPopover::resumeIfNoModal);
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void AnchoredPopover::setWatchingModals(bool watching)
{
    if (watching == m_watchingModals)
        return;
    m_watchingModals = watching;
    if (watching)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool AnchoredPopover::modalWindowIsUp()
{
    return QApplication::activeModalWidget() != nullptr || QGuiApplication::modalWindow() != nullptr;
}

} // namespace Tessary
