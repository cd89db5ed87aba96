#include "Shared/UI/AnchoredPopover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace Tessary {

namespace {

// Space between the anchor's edge and the popover.
constexpr int anchorGap = 4;

int clampedInto(int position, int length, int first, int end)
{
    return std::clamp(position, first, std::max(first, end - length));
}

} // namespace

AnchoredPopover::AnchoredPopover(QWidget *anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor)
{
    // Hidden with its anchor: the popover is a window of its own, which Qt leaves shown.
    if (anchor)
        anchor->installEventFilter(this);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The popover is exactly as large as its content and follows it when rows appear or vanish.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_anchorShortcut = new QShortcut(this);
    m_anchorShortcut->setContext(Qt::WindowShortcut);
    connect(m_anchorShortcut, &QShortcut::activated, this, &AnchoredPopover::closeByUser);
}

AnchoredPopover::~AnchoredPopover()
{
    if (m_filteringApplication)
        qApp->removeEventFilter(this);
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

void AnchoredPopover::setPlacement(Placement placement)
{
    if (m_placement == placement)
        return;
    m_placement = placement;
    if (isVisible())
        placeAtAnchor();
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
    placeAtAnchor();
    takeAnchorShortcut();
    show();
    focusFirstControl();
}

void AnchoredPopover::takeAnchorShortcut()
{
    // Read at each opening: a button may set its shortcut again when its text changes.
    const auto *button = qobject_cast<const QAbstractButton *>(m_anchor.data());
    m_anchorShortcut->setKey(button ? button->shortcut() : QKeySequence());
}

void AnchoredPopover::placeAtAnchor()
{
    if (!m_anchor)
        return;
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen *screen = m_anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(placedTopLeft(m_placement, anchorRect, size(), available, m_anchor->layoutDirection()));
}

QPoint AnchoredPopover::placedTopLeft(Placement placement, const QRect &anchorRect, const QSize &size,
                                      const QRect &available, Qt::LayoutDirection direction)
{
    const int width = size.width();
    const int height = size.height();
    const bool bounded = available.isValid();
    if (placement == Placement::below) {
        QPoint topLeft(anchorRect.center().x() - width / 2, anchorRect.bottom() + 1 + anchorGap);
        if (!bounded)
            return topLeft;
        topLeft.setX(clampedInto(topLeft.x(), width, available.left(), available.right() + 1));
        // Not enough room below: open above the anchor instead.
        if (topLeft.y() + height > available.bottom() + 1 && anchorRect.top() - anchorGap - height >= available.top())
            topLeft.setY(anchorRect.top() - anchorGap - height);
        return topLeft;
    }
    // Beside the anchor: left of it or right of it, by the side asked for and the direction.
    const bool wantsLeft = (placement == Placement::leading) == (direction == Qt::LeftToRight);
    const int leftX = anchorRect.left() - anchorGap - width;
    const int rightX = anchorRect.right() + 1 + anchorGap;
    int x = wantsLeft ? leftX : rightX;
    int y = anchorRect.center().y() - height / 2;
    if (!bounded)
        return {x, y};
    const bool leftFits = leftX >= available.left();
    const bool rightFits = rightX + width <= available.right() + 1;
    // No room on the side asked for: the other side, where there is room there.
    if (wantsLeft && !leftFits && rightFits)
        x = rightX;
    else if (!wantsLeft && !rightFits && leftFits)
        x = leftX;
    x = clampedInto(x, width, available.left(), available.right() + 1);
    y = clampedInto(y, height, available.top(), available.bottom() + 1);
    return {x, y};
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
        // An open drop-down list closes on the stroke's shortcut override, and Qt then hands the
        // same stroke's press to this popover, now the topmost popup: that Escape was the list's.
        if (m_escapeTakenAbove) {
            m_escapeTakenAbove = false;
            return;
        }
        closeByUser();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AnchoredPopover::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updateApplicationFilter();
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
    m_escapeTakenAbove = false;
    updateApplicationFilter();
    if (m_hidingOnPurpose || !m_open)
        return;
    // Qt closed the popup by itself: because a modal window is opening (which is registered only
    // after the popup is gone), or because the application lost the focus. Tell them apart once
    // the modal window, if any, is up.
    QTimer::singleShot(0, this, &AnchoredPopover::judgeUnrequestedHide);
}

void AnchoredPopover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Grown or shrunk with its content while shown: keep it beside the anchor and on screen.
    if (isVisible())
        placeAtAnchor();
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
    if (event->type() == QEvent::ShortcutOverride && isVisible()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)
        && QApplication::activePopupWidget() != this) {
        // Seen before the popup above reacts (it may close at once, so the stroke's later
        // deliveries see this popover on top).
        m_escapeTakenAbove = true;
    } else if (event->type() == QEvent::KeyRelease) {
        // The stroke is over, whoever took its press.
        m_escapeTakenAbove = false;
    }
    if (watched == m_anchor && event->type() == QEvent::Hide && m_open) {
        // Nothing left to hang from: the popover goes with its anchor.
        setOpen(false);
        return QFrame::eventFilter(watched, event);
    }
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
    updateApplicationFilter();
}

void AnchoredPopover::updateApplicationFilter()
{
    // While shown: the keys that reach the popups above this one. While paused: the modal windows.
    const bool filtering = isVisible() || m_watchingModals;
    if (filtering == m_filteringApplication)
        return;
    m_filteringApplication = filtering;
    if (filtering)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool AnchoredPopover::modalWindowIsUp()
{
    return QApplication::activeModalWidget() != nullptr || QGuiApplication::modalWindow() != nullptr;
}

} // namespace Tessary
