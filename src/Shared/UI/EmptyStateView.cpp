/*
 * Shows a centred column of symbol, title and wrapped message. The texts are labels in a vertical
 * layout; the symbol is painted by the widget itself over a spacer that reserves its room. Colours
 * are either fixed through the setters or taken from the current palette, and setForeground()
 * switches a label between the two. Since no child draws the symbol, code that alters its name or
 * colour has to ask for a repaint itself.
 */
#include "Shared/UI/EmptyStateView.h"

#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int spacing = 12;
constexpr int padding = 24;

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // With QLabel's default automatic format, text that looks like markup would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void setForeground(QLabel *label, const std::optional<QColor> &fixed, Palette::TextColor dynamic)
{
    if (fixed) {
        // Following ends first; otherwise the next change of scheme could put the dynamic colour
        // back over the fixed one. titleColor() and messageColor() read the WindowText role
        // written here.
        Palette::stopFollowingTextColor(label);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *fixed);
        palette.setColor(QPalette::Text, *fixed);
        label->setPalette(palette);
    } else {
        Palette::followTextColor(label, dynamic);
    }
}

} // namespace

EmptyStateView::EmptyStateView(const QString &title, const QString &systemImage, const QString &message,
                               QWidget *parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->setContentsMargins(padding, padding, padding, padding);

    // Keeps the symbol's place in the column; paintEvent draws the symbol there, so it is no
    // widget that assistive technologies would list.
    m_symbolSpace = new QSpacerItem(TypeScale::emptyStateSymbolSize, TypeScale::emptyStateSymbolSize,
                                    QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(m_symbolSpace);

    m_titleLabel = makeLabel(title, this);
    m_titleLabel->setObjectName(u"emptyStateTitle"_s);
    layout->addWidget(m_titleLabel);

    m_messageLabel = makeLabel(message, this);
    m_messageLabel->setObjectName(u"emptyStateMessage"_s);
    m_messageLabel->setWordWrap(true);
    layout->addWidget(m_messageLabel);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    applyFonts();
    applyColors();
}

QString EmptyStateView::title() const
{
    return m_titleLabel->text();
}

void EmptyStateView::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

void EmptyStateView::setSystemImage(const QString &systemImage)
{
    if (m_systemImage == systemImage)
        return;
    m_systemImage = systemImage;
    // The symbol's side is fixed, so a new image needs a repaint but no new layout.
    update();
}

QString EmptyStateView::message() const
{
    return m_messageLabel->text();
}

void EmptyStateView::setMessage(const QString &message)
{
    m_messageLabel->setText(message);
    updateGeometry();
}

void EmptyStateView::setPrimaryForegroundColor(std::optional<QColor> color)
{
    m_primaryForegroundColor = std::move(color);
    applyColors();
}

void EmptyStateView::setSecondaryForegroundColor(std::optional<QColor> color)
{
    m_secondaryForegroundColor = std::move(color);
    applyColors();
    // The message label repaints when its palette changes; the symbol shares this colour but is
    // painted by the widget, hence the extra update().
    update();
}

QColor EmptyStateView::titleColor() const
{
    return m_titleLabel->palette().color(QPalette::WindowText);
}

QColor EmptyStateView::symbolColor() const
{
    return m_secondaryForegroundColor ? *m_secondaryForegroundColor : Palette::Text::secondary(palette());
}

QColor EmptyStateView::messageColor() const
{
    return m_messageLabel->palette().color(QPalette::WindowText);
}

bool EmptyStateView::hasHeightForWidth() const
{
    return true;
}

int EmptyStateView::heightForWidth(int width) const
{
    // At width 300 the labels get 252. The lower bound of 1 keeps their width positive when the
    // widget is no wider than its two paddings.
    const int inner = qMax(1, width - 2 * padding);
    const int titleHeight
        = m_titleLabel->hasHeightForWidth() ? m_titleLabel->heightForWidth(inner) : m_titleLabel->sizeHint().height();
    // Mirrors the column built in the constructor: padding, symbol, gap, title, gap, message,
    // padding. A row added to the layout has to be counted here too.
    return 2 * padding + TypeScale::emptyStateSymbolSize + spacing + titleHeight + spacing
        + m_messageLabel->heightForWidth(inner);
}

void EmptyStateView::applyColors()
{
    setForeground(m_titleLabel, m_primaryForegroundColor, Palette::TextColor::primary);
    setForeground(m_messageLabel, m_secondaryForegroundColor, Palette::TextColor::secondary);
}

void EmptyStateView::applyFonts()
{
    m_titleLabel->setFont(TypeScale::sheetTitle());
    m_messageLabel->setFont(TypeScale::explanatory());
    updateGeometry();
}

QRect EmptyStateView::symbolRect() const
{
    const QRect space = m_symbolSpace->geometry();
    const int side = TypeScale::emptyStateSymbolSize;
    // The layout gives the spacer the full column width, so the square is centred in it: a side of
    // 40 in a space 252 wide would start 106 from its left edge.
    return QRect(space.left() + (space.width() - side) / 2, space.top(), side, side);
}

void EmptyStateView::paintEvent(QPaintEvent *)
{
    const QIcon symbol = Icons::icon(m_systemImage, symbolColor());
    if (symbol.isNull())
        return;
    QPainter painter(this);
    symbol.paint(&painter, symbolRect());
}

bool EmptyStateView::event(QEvent *event)
{
    if (event->type() == QEvent::ApplicationFontChange)
        applyFonts();
    return QWidget::event(event);
}

void EmptyStateView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Needed for the symbol, whose colour is looked up only while painting; the labels handle
    // their own palette change.
    if (event->type() == QEvent::PaletteChange)
        update();
}

} // namespace Tessary
