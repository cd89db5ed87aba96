/*
 * Paints the dragged chip's copy directly, without child widgets. sizeHint() and paintEvent() use
 * the same font metrics, paddings and spacing, so a change to the arrangement has to be made in
 * both. The constructor, centerAt() and a font change resize the widget to its hint, and
 * setSegment() goes through centerAt() to keep its place.
 */
#include "Features/Caption/CaptionDragPreview.h"

#include "Features/Caption/CaptionSegmentChip.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/Shade.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Tessary {

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 6;
constexpr int symbolSpacing = 5;
constexpr qreal cornerRadius = 7;
constexpr qreal outlineWidth = 2;
// A shadow radius of 4 as a blur radius (the blur's extent on either side).
constexpr qreal shadowBlurRadius = 8;
constexpr qreal shadowOffsetY = 2;
// The platform's floating surfaces are a touch translucent.
constexpr qreal surfaceOpacity = 0.94;

} // namespace

CaptionDragPreview::CaptionDragPreview(const CaptionSegment &segment, QWidget *parent)
    : QWidget(parent)
    , m_segment(segment)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Shade::dragPreviewColor());
    shadow->setBlurRadius(shadowBlurRadius);
    shadow->setOffset(0, shadowOffsetY);
    setGraphicsEffect(shadow);
    resize(sizeHint());
}

void CaptionDragPreview::setSegment(const CaptionSegment &segment)
{
    if (segment == m_segment)
        return;
    // Taken before the segment changes: another text gives another width, and the preview is to
    // grow or shrink around its centre, not from its left edge. QRectF keeps the half pixel that
    // QRect::center() would drop.
    const QPointF center = QRectF(geometry()).center();
    m_segment = segment;
    updateGeometry();
    centerAt(center);
    update();
}

QString CaptionDragPreview::systemImage() const
{
    return CaptionSegmentChip::dragIcon(m_segment);
}

QString CaptionDragPreview::text(const CaptionSegment &segment)
{
    if (const auto *token = std::get_if<MetadataToken>(&segment.content))
        return displayName(*token);
    if (const auto *separator = std::get_if<CaptionSeparator>(&segment.content))
        return displayName(*separator);
    return std::get<QString>(segment.content);
}

void CaptionDragPreview::centerAt(QPointF center)
{
    const QSize size = sizeHint();
    resize(size);
    // A centre of (100, 50) and a size of 61 by 28 give the top left corner (70, 36): 69.5 is
    // rounded away from zero.
    move(int(std::lround(center.x() - size.width() / 2.0)), int(std::lround(center.y() - size.height() / 2.0)));
}

QSize CaptionDragPreview::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QString shown = text(m_segment);
    const int symbol = metrics.ascent();
    int width = symbol;
    // Without text the spacing is left out too. With an ascent of 12, a line height of 15 and a
    // text 40 wide, the result is 12 + 5 + 40 + 16 = 73 wide and 15 + 12 = 27 high.
    if (!shown.isEmpty())
        width += symbolSpacing + metrics.horizontalAdvance(shown);
    return {width + 2 * horizontalPadding, std::max(symbol, metrics.height()) + 2 * verticalPadding};
}

void CaptionDragPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the path moves in by half the pen's width, 1 pixel;
    // otherwise the outer half of the outline would be cut off at the widget's edge.
    const qreal inset = outlineWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    QColor surface = palette().color(QPalette::Window);
    surface.setAlphaF(float(surfaceOpacity));
    painter.fillPath(shape, surface);
    painter.setPen(QPen(palette().color(QPalette::Highlight), outlineWidth));
    painter.drawPath(shape);

    const QFontMetrics metrics = fontMetrics();
    const int symbol = metrics.ascent();
    const QRect content = rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QRect symbolRect(content.left(), content.top() + (content.height() - symbol) / 2, symbol, symbol);
    Icons::icon(systemImage(), Palette::Text::primary(palette())).paint(&painter, symbolRect);
    const QString shown = text(m_segment);
    if (shown.isEmpty())
        return;
    painter.setPen(Palette::Text::primary(palette()));
    const QRect textRect = content.adjusted(symbol + symbolSpacing, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CaptionDragPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes the size as well as the look; a new palette only needs repainting.
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        update();
}

} // namespace Tessary
