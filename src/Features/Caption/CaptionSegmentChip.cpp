/*
 * Builds one caption chip from nested widgets: the chip holds a body, the body holds a draggable
 * handle and a remove button, and the handle holds the symbol and either a text field or a label.
 * Edits, drags, removal and accessibility actions all leave as signals of the chip, while
 * setSegment brings outside changes in without reporting them back. The segment's kind decides the
 * content widget, which is rebuilt only when the kind changes. An opacity effect on the body and
 * the outline painted by the chip itself work against each other during a drag: as one fades out,
 * the other appears.
 */
#include "Features/Caption/CaptionSegmentChip.h"

#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Motion.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/Stroke.h"
#include "Shared/UI/TypeScale.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int symbolSide = 14;
constexpr int handleSpacing = 5;
constexpr int handleLeading = 8;
constexpr int verticalPadding = 6;
constexpr int removeLeading = 5;
constexpr int removeTrailing = 8;
constexpr qreal cornerRadius = 7;
constexpr qreal outlineWidth = 2;
constexpr qreal backgroundOpacity = 0.08;
// The pointer must travel this far after the press before a drag starts.
constexpr qreal dragThreshold = 2;
// A text field grows with its text up to this width, then scrolls.
constexpr int fieldMinimumWidth = 16;
constexpr int fieldMaximumWidth = 240;

// Shared by the body's fill and the drag outline, so both follow the same corners.
QPainterPath chipShape(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

} // namespace

// The chip's background; holds the handle and the remove button.
class CaptionChipBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::Text::primary(palette());
        fill.setAlphaF(float(backgroundOpacity));
        painter.fillPath(chipShape(QRectF(rect())), fill);
    }
};

// The symbol, the content and their padding: the part that drags.
class CaptionChipHandle : public QWidget
{
public:
    // Called with a position in the handle's own coordinates; the chip converts it before it emits
    // its signal. Both callbacks may be empty.
    std::function<void(QPointF local)> dragChanged;
    std::function<void()> dragEnded;
    QString symbol;
    // Owned by the handle's layout. The handle only reads its geometry, to paint the symbol where
    // the layout left room for it.
    QSpacerItem *symbolSpace = nullptr;

    using QWidget::QWidget;

    // Forgets a press without calling dragEnded, so a drag cut short by hiding ends without that
    // callback.
    void reset()
    {
        m_pressed = false;
        m_dragging = false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The icon is fetched at each paint with the current palette's colour, so a palette change
        // needs no extra handling here.
        const QIcon icon = Icons::icon(symbol, Palette::Text::secondary(palette()));
        if (icon.isNull() || !symbolSpace)
            return;
        QPainter painter(this);
        icon.paint(&painter, symbolSpace->geometry());
    }

    // Sees presses on the symbol, the padding and a label. A text field handles its own presses
    // for cursor and selection, so a text chip is dragged by the area around its text.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        m_pressed = true;
        m_dragging = false;
        m_pressPosition = event->position();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed) {
            QWidget::mouseMoveEvent(event);
            return;
        }
        // The distance counts only until the drag has started. After a press at (10, 10), a move
        // to (11, 11) is about 1.4 away and ignored, while (12, 10) is exactly 2 and starts the
        // drag. From then on each move is reported, even one back at the press position.
        if (!m_dragging && QLineF(m_pressPosition, event->position()).length() < dragThreshold)
            return;
        m_dragging = true;
        if (dragChanged)
            dragChanged(event->position());
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressed) {
            QWidget::mouseReleaseEvent(event);
            return;
        }
        // The flag is copied because reset clears it. The state is cleared before the callback, so
        // code run by dragEnded finds the handle idle. A plain click, which never became a drag,
        // calls nothing.
        const bool wasDragging = m_dragging;
        reset();
        if (wasDragging && dragEnded)
            dragEnded();
    }

    void hideEvent(QHideEvent *event) override
    {
        // A hidden widget loses its mouse grab: the press is over.
        reset();
        QWidget::hideEvent(event);
    }

private:
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPosition;
};

// The text of a text chip: as wide as its text (or the placeholder), within limits.
class CaptionChipTextField : public QLineEdit
{
public:
    CaptionChipActions actions;

    explicit CaptionChipTextField(QWidget *parent)
        : QLineEdit(parent)
    {
        setFrame(false);
        setPlaceholderText(QCoreApplication::translate("Tessary::CaptionSegmentChip", "Text"));
        // A clear base colour lets the body's tinted rounded fill show through the field.
        QPalette transparent = palette();
        transparent.setColor(QPalette::Base, Qt::transparent);
        setPalette(transparent);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        // The size hint depends on the text, so the layout must be told to ask for it again after
        // a change.
        connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        const QString shown = text().isEmpty() ? placeholderText() : text();
        const QMargins margins = textMargins() + contentsMargins();
        // Room for the text, the cursor and the field's own inner margin.
        const int width = fontMetrics().horizontalAdvance(shown) + margins.left() + margins.right() + 6;
        // As tall as a line of its text, like the names of the other chips, not as a framed field.
        const int height = fontMetrics().height() + margins.top() + margins.bottom() + 2;
        // With no margins, a text 100 pixels wide gives 106, one 300 wide is held at 240, and one
        // 5 wide is raised from 11 to 16.
        return {std::clamp(width, fieldMinimumWidth, fieldMaximumWidth), height};
    }

    // The same as the size hint, so that a layout does not squeeze the field below the width of
    // its text.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The name of a token or the glyph of a separator.
class CaptionChipLabel : public QLabel
{
public:
    CaptionChipActions actions;

    explicit CaptionChipLabel(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // Presses fall through to the handle, which drags.
        setTextInteractionFlags(Qt::NoTextInteraction);
    }
};

// The bezel-less remove button: its padding belongs to the button, so the whole padded rectangle
// takes the click.
class CaptionChipRemoveButton : public QAbstractButton
{
public:
    explicit CaptionChipRemoveButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setAccessibleName(QCoreApplication::translate("Tessary::CaptionSegmentChip", "Remove caption part"));
        setCursor(Qt::ArrowCursor);
    }

    QSize sizeHint() const override
    {
        // The padding that the handle leaves out on its right side is added here: 5 + 14 + 8 makes
        // 27 wide, and 6 + 14 + 6 makes 26 high.
        return {removeLeading + symbolSide + removeTrailing, verticalPadding + symbolSide + verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QIcon icon = Icons::icon(u"xmark.circle.fill"_s, Palette::Text::secondary(palette()));
        QPainter painter(this);
        // Centred on the actual height, so the symbol stays in the middle if the button is given
        // more than its hint.
        const int top = (height() - symbolSide) / 2;
        icon.paint(&painter, QRect(removeLeading, top, symbolSide, symbolSide));
        // A focus ring 1.5 pixels outside the symbol, drawn only where the focus policy lets the
        // button take focus at all.
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            QPen pen(palette().color(QPalette::Highlight), 1);
            painter.setPen(pen);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawEllipse(QRectF(removeLeading, top, symbolSide, symbolSide).adjusted(-1.5, -1.5, 1.5, 1.5));
        }
    }
};

namespace {

// The chip's actions on the element that carries its label, and for the text field a text
// interface of its own (the standard one cannot be extended).
class ChipLabelAccessible : public QAccessibleWidget
{
public:
    explicit ChipLabelAccessible(CaptionChipLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    { }

    // Replaces the widget's standard action names, so assistive tools are offered the chip's three
    // actions and nothing else.
    QStringList actionNames() const override { return CaptionChipActions::names(); }
    // The cast holds because the factory below creates this interface only for a CaptionChipLabel.
    void doAction(const QString &name) override { static_cast<CaptionChipLabel *>(widget())->actions.perform(name); }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

class ChipTextFieldAccessible
    : public QAccessibleWidget
    , public QAccessibleTextInterface
    , public QAccessibleEditableTextInterface
{
public:
    explicit ChipTextFieldAccessible(CaptionChipTextField *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    { }

    CaptionChipTextField *field() const { return static_cast<CaptionChipTextField *>(widget()); }

    // The pointer travels as void, so each cast to the exact base class matters: with several
    // bases, the address of the text interface differs from that of the object. Other types go to
    // the base class, which supplies the action interface that the action methods above rely on.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !field()->isReadOnly();
        state.readOnly = field()->isReadOnly();
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // The field's text is its value. The name and the other kinds come from the base class,
        // which uses the accessible name set by buildContent.
        if (kind == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Value)
            field()->setText(text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    QStringList actionNames() const override { return CaptionChipActions::names(); }
    void doAction(const QString &name) override { field()->actions.perform(name); }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Text interface.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, so index 0 is the only valid one. Without a
        // selection both offsets stay 0. With "ell" selected in "Hello" they become 1 and 4, the
        // end lying one past the last character.
        if (selectionIndex != 0 || !field()->hasSelectedText())
            return;
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + int(field()->selectedText().size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The interface passes an end offset but the line edit wants a length: offsets 1 to 4
        // select 3 characters.
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        // The end is exclusive: offsets 0 to 3 of "Caption" give "Cap".
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString text = field()->text();
        const QFontMetrics metrics = field()->fontMetrics();
        const QRect contents = field()->contentsRect();
        const int x = contents.left() + metrics.horizontalAdvance(text.left(offset));
        // At the end of the text there is no character to measure, so the rectangle there is one
        // pixel wide, like a cursor.
        const int width = offset < text.size() ? metrics.horizontalAdvance(text.at(offset)) : 1;
        const QRect local(x, contents.top(), width, contents.height());
        // Accessibility works in screen coordinates, so the local rectangle is moved there;
        // offsetAtPoint goes the opposite way.
        return QRect(field()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int endIndex) override { field()->setCursorPosition(endIndex); }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // No formatting is reported: an empty attribute string that covers the whole text as one
        // run.
        return {};
    }

    // Editable text interface: every change goes through the field, so it is an edit like
    // typing.
    void deleteText(int startOffset, int endOffset) override
    {
        QString text = field()->text();
        text.remove(startOffset, endOffset - startOffset);
        // setText emits textChanged, which is what the chip listens to, so the shortened text
        // reaches segmentEdited. The same holds for inserting and replacing.
        field()->setText(text);
    }
    void insertText(int offset, const QString &inserted) override
    {
        QString text = field()->text();
        text.insert(offset, inserted);
        field()->setText(text);
    }
    void replaceText(int startOffset, int endOffset, const QString &replacement) override
    {
        QString text = field()->text();
        // The offsets become a start and a length: replacing 0 to 3 in "Caption" with "Ad" gives
        // "Adtion".
        text.replace(startOffset, endOffset - startOffset, replacement);
        field()->setText(text);
    }
};

// Qt offers this function each object that needs an accessible interface. Returning null passes
// the object on, so ordinary line edits and labels elsewhere in the program keep their standard
// interfaces.
QAccessibleInterface *chipAccessibleFactory(const QString &className, QObject *object)
{
    // Our fields and labels have no meta-object of their own: they are found by their type.
    if (className == "QLineEdit"_L1) {
        if (auto *field = dynamic_cast<CaptionChipTextField *>(object))
            return new ChipTextFieldAccessible(field);
    } else if (className == "QLabel"_L1) {
        if (auto *label = dynamic_cast<CaptionChipLabel *>(object))
            return new ChipLabelAccessible(label);
    }
    return nullptr;
}

} // namespace

CaptionSegmentChip::CaptionSegmentChip(const CaptionSegment &segment, QWidget *coordinateSpace, QWidget *parent)
    : QWidget(parent)
    , m_segment(segment)
    , m_coordinateSpace(coordinateSpace)
{
    // Comes before any child is created: Qt keeps an object's accessible interface once it is
    // made, so a field asked about earlier would stay with the standard one.
    installAccessibleFactoryOnce<&chipAccessibleFactory>();

    // The chip keeps the size its nested layouts ask for, neither stretched nor squeezed by the
    // layout around it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new CaptionChipBody(this);
    outer->addWidget(m_body);

    auto *bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    m_handle = new CaptionChipHandle(m_body);
    m_handle->setObjectName(u"captionChipHandle"_s);
    m_handle->setToolTip(tr("Drag chip to reorder"));
    m_handle->dragChanged = [this](QPointF local) {
        // mapTo requires an ancestor of the handle. If the coordinate space is gone or does not
        // contain the chip, the position is reported in the handle's own coordinates instead.
        const QPointF location = m_coordinateSpace && m_coordinateSpace->isAncestorOf(m_handle)
            ? m_handle->mapTo(m_coordinateSpace.data(), local)
            : local;
        emit dragChanged(location);
    };
    m_handle->dragEnded = [this] { emit dragEnded(); };
    m_handleLayout = new QHBoxLayout(m_handle);
    // No margin on the right: the gap before the remove symbol belongs to the remove button and is
    // clickable.
    m_handleLayout->setContentsMargins(handleLeading, verticalPadding, 0, verticalPadding);
    m_handleLayout->setSpacing(handleSpacing);
    m_handle->symbolSpace = new QSpacerItem(symbolSide, symbolSide, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The layout takes ownership of the spacer, which stays first in the row while buildContent
    // swaps the widget after it.
    m_handleLayout->addItem(m_handle->symbolSpace);
    bodyLayout->addWidget(m_handle, 0, Qt::AlignVCenter);

    auto *remove = new CaptionChipRemoveButton(m_body);
    remove->setObjectName(u"captionChipRemoveButton"_s);
    connect(remove, &QAbstractButton::clicked, this, &CaptionSegmentChip::removeRequested);
    m_removeButton = remove;
    bodyLayout->addWidget(remove, 0, Qt::AlignVCenter);

    // The effect sits on the body and not on the chip, because the chip must still paint its
    // outline while the body is invisible. It stays disabled at rest, and the body takes ownership
    // of it.
    m_opacity = new QGraphicsOpacityEffect(m_body);
    m_opacity->setOpacity(1);
    m_opacity->setEnabled(false);
    m_body->setGraphicsEffect(m_opacity);

    buildContent();
}

CaptionSegmentChip::~CaptionSegmentChip()
{
    // Stops the fade while the chip's members still exist, so its callbacks do not run during the
    // teardown of the children.
    if (m_fade)
        m_fade->stop();
}

// The order must match the fields of CaptionChipActions: earlier, later, remove. The lambdas hold
// a plain pointer to the chip, which outlives the field or label that stores them because it is
// their parent.
CaptionChipActions CaptionSegmentChip::reorderActions()
{
    // The chip's accessible element runs these on the chip itself.
    return {[this] { emit moveEarlierRequested(); }, [this] { emit moveLaterRequested(); },
            [this] { emit removeRequested(); }};
}

// Creates the content widget for the current kind and replaces an earlier one. It needs the handle
// and its layout, so the constructor calls it last.
void CaptionSegmentChip::buildContent()
{
    // Read before the old widget is hidden, since hiding takes the focus away. The new content
    // gets it back at the end.
    const bool hadFocus = m_content && m_content->hasFocus();
    if (m_content) {
        m_handleLayout->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop because a rebuild can start inside a signal of this
        // very widget, when a receiver of segmentEdited answers with a segment of another kind.
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_handle->symbol = dragIcon(m_segment);
    if (std::holds_alternative<QString>(m_segment.content)) {
        auto *field = new CaptionChipTextField(m_handle);
        field->setObjectName(u"captionChipTextField"_s);
        field->actions = reorderActions();
        // Filled before textChanged is connected, so that building the chip is not reported as an
        // edit.
        field->setText(text(m_segment));
        field->setAccessibleName(accessibleLabel(m_segment));
        // Listens to textChanged and not textEdited, because the latter stays silent for setText,
        // the route that accessibility edits take. The stored segment is updated before the signal
        // goes out, so a receiver that hands the same segment back to setSegment causes no further
        // work.
        connect(field, &QLineEdit::textChanged, this, [this](const QString &edited) {
            m_segment.content = edited;
            // The field grew or shrank: tell every level now, so that the chip's new size is
            // known when the edit is reported (not a few turns of the event loop later).
            m_handle->updateGeometry();
            m_body->updateGeometry();
            updateGeometry();
            emit segmentEdited(m_segment);
        });
        m_content = field;
    } else {
        auto *label = new CaptionChipLabel(m_handle);
        label->setObjectName(u"captionChipLabel"_s);
        label->actions = reorderActions();
        // Separators get their own font and the secondary colour to stand back from the names; a
        // token's name keeps the inherited look.
        if (const auto *separator = std::get_if<CaptionSeparator>(&m_segment.content)) {
            label->setText(chipLabel(*separator));
            label->setFont(TypeScale::chipSeparator());
            Palette::followTextColor(label, Palette::TextColor::secondary);
        } else if (const auto *token = std::get_if<MetadataToken>(&m_segment.content)) {
            label->setText(displayName(*token));
        }
        label->setAccessibleName(accessibleLabel(m_segment));
        m_content = label;
    }
    m_handleLayout->addWidget(m_content, 0, Qt::AlignVCenter);
    if (hadFocus)
        m_content->setFocus();
    m_handle->update();
}

// Takes over a segment from outside and emits no segmentEdited. For the same kind the existing
// widget is kept, and with it the focus; another kind needs a new widget and symbol.
void CaptionSegmentChip::setSegment(const CaptionSegment &segment)
{
    if (segment == m_segment)
        return;
    const bool sameKind = segment.content.index() == m_segment.content.index();
    m_segment = segment;
    if (!sameKind) {
        buildContent();
        return;
    }
    if (auto *field = textField()) {
        const QString newText = text(m_segment);
        // Setting a text moves the cursor to its end, so an unchanged text is left alone and the
        // user's cursor stays put.
        if (field->text() != newText) {
            // Blocks the report back to the owner of the segment. It also silences the field's own
            // connection that announces a new size, which is why updateGeometry is called by hand
            // below.
            const QSignalBlocker blocker(field);
            field->setText(newText);
            field->updateGeometry();
        }
    } else if (auto *label = static_cast<CaptionChipLabel *>(m_content)) {
        // buildContent creates only text fields and these labels, so once textField has returned
        // null the static cast is valid.
        if (const auto *separator = std::get_if<CaptionSeparator>(&m_segment.content))
            label->setText(chipLabel(*separator));
        else if (const auto *token = std::get_if<MetadataToken>(&m_segment.content))
            label->setText(displayName(*token));
        label->setAccessibleName(accessibleLabel(m_segment));
    }
}

// Hides the body and shows the outline while dragging, and the reverse afterwards. Repeating the
// current state does nothing, so a running fade is not restarted.
void CaptionSegmentChip::setDragging(bool dragging, bool animated)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    if (m_fade)
        m_fade->stop();
    const qreal target = dragging ? 0 : 1;
    if (!animated) {
        m_opacity->setOpacity(target);
        // Without a fade the effect is switched directly: enabled at opacity 0 to hide the body,
        // disabled at 1 for normal drawing.
        m_opacity->setEnabled(dragging);
        update();
        return;
    }
    // The opacity has no influence while the effect is disabled, so it must be enabled before
    // either fade begins.
    m_opacity->setEnabled(true);
    const Motion::Animation motion = Motion::chipReorder();
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(motion.durationMilliseconds);
    fade->setEasingCurve(motion.easing);
    // Starts from the present opacity and not from 0 or 1. If a drag ends when the body has faded
    // to 0.4, it returns from 0.4 to 1 without a jump.
    fade->setStartValue(m_opacity->opacity());
    fade->setEndValue(target);
    // The effect repaints only the body. The outline is painted by the chip and depends on the
    // same opacity, so the chip needs its own update at each step.
    connect(fade, &QPropertyAnimation::valueChanged, this, [this] { update(); });
    // After a fade to 0 the effect stays enabled, since it is what keeps the body invisible for
    // the rest of the drag.
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        // At full opacity the effect only costs: draw the widgets directly again.
        if (!m_dragging)
            m_opacity->setEnabled(false);
        update();
    });
    m_fade = fade;
    // The animation deletes itself at its end and also when stopped early, so the places that call
    // stop need no delete of their own.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// A disabled effect draws the body normally, so its stored opacity is ignored and the answer is 1.
qreal CaptionSegmentChip::contentOpacity() const
{
    return m_opacity->isEnabled() ? m_opacity->opacity() : 1;
}

QString CaptionSegmentChip::dragIcon(const CaptionSegment &segment)
{
    // The numbers are the positions of the alternatives in the segment's variant; reordering those
    // would change the symbols without a compile error.
    switch (segment.content.index()) {
    case 0:
        return u"line.3.horizontal"_s;
    case 1:
        return u"tag.fill"_s;
    default:
        return u"divide.circle.fill"_s;
    }
}

QString CaptionSegmentChip::accessibleLabel(const CaptionSegment &segment)
{
    if (const auto *token = std::get_if<MetadataToken>(&segment.content))
        return tr("Caption field: %1").arg(displayName(*token));
    if (const auto *separator = std::get_if<CaptionSeparator>(&segment.content))
        return tr("Caption field: %1").arg(displayName(*separator));
    // The label of a text segment does not contain the text, which is exposed as the field's
    // value. It therefore stays right through edits, and setSegment need not refresh it.
    return tr("Caption field: text");
}

QString CaptionSegmentChip::text(const CaptionSegment &segment)
{
    if (const auto *text = std::get_if<QString>(&segment.content))
        return *text;
    return {};
}

QLineEdit *CaptionSegmentChip::textField() const
{
    // The class has no meta-object of its own, so a dynamic_cast tells it apart. The result is
    // null for tokens and separators.
    return dynamic_cast<CaptionChipTextField *>(m_content);
}

QWidget *CaptionSegmentChip::handle() const
{
    return m_handle;
}

void CaptionSegmentChip::paintEvent(QPaintEvent *)
{
    // The outline marks the chip's place while its widgets are invisible.
    const qreal outlineOpacity = 1 - contentOpacity();
    // At rest the content opacity is 1 and nothing is painted. Midway through a fade, a body at
    // 0.25 comes with an outline at 0.75.
    if (outlineOpacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(outlineOpacity);
    QPen pen(palette().color(QPalette::Highlight), outlineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt measures dash patterns in pen widths, not pixels, so the conversion needs the same width
    // as the pen.
    pen.setDashPattern(Stroke::penDashPattern(Stroke::dragOutlineDash(), outlineWidth));
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so half its width is kept clear on each side. A chip of 80
    // by 26 gets a path of 78 by 24, and the 2-pixel line ends at the widget's edge without being
    // clipped.
    const qreal inset = outlineWidth / 2;
    painter.drawPath(chipShape(QRectF(rect()).adjusted(inset, inset, -inset, -inset)));
}

void CaptionSegmentChip::hideEvent(QHideEvent *event)
{
    // Reset only clears two flags, so it does not matter that the handle does the same in its own
    // hide event.
    m_handle->reset();
    QWidget::hideEvent(event);
}

} // namespace Tessary
