/*
 * Breaks a label's text into lines with QTextLayout, for measuring and for painting alike. Both go
 * through layOut() with the same font, wrap mode and alignment, so the lines that heightForWidth()
 * counts are the ones paintEvent() draws at that width. Nothing is cached: line lists, size hint
 * and painting are worked out afresh from the label's current text, font and margins.
 */
#include "Shared/UI/WrappingLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessary {

namespace {

// Lays `text` out in lines `width` wide (unbounded when none), the first at the top, each a line
// spacing of the font below the one before; calls `each` with every line.
template<typename Each>
void layOut(QTextLayout &layout, const QWidget &label, qreal width, Each &&each)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(label.layoutDirection());
    // Qt::AlignLeft means the leading edge here: visualAlignment() turns it into right alignment
    // in a right-to-left layout, unless Qt::AlignAbsolute is set. The cast needs `label` to be a
    // QLabel, as it is in each call below.
    option.setAlignment(
        QStyle::visualAlignment(label.layoutDirection(), static_cast<const QLabel &>(label).alignment()));
    layout.setTextOption(option);
    const QFont &font = label.font();
    const qreal spacing = QFontMetricsF(font).lineSpacing();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first: it decides where this line ends, and so where the next
        // createLine() starts.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += spacing;
        each(line);
    }
    layout.endLayout();
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString WrappingLabel::shownText() const
{
    // QTextLayout starts a new line only at a line separator.
    QString shown = text();
    // One character replaces one, so a position in the shown text is the same position in text().
    shown.replace(u'\n', QChar::LineSeparator);
    return shown;
}

QList<WrappingLabel::Line> WrappingLabel::lines() const
{
    return lines(contentsRect().width());
}

QList<WrappingLabel::Line> WrappingLabel::lines(int contentsWidth) const
{
    QList<Line> shown;
    QTextLayout layout(shownText(), font());
    // heightForWidth() can pass zero or less when the margins take up the whole width; one pixel
    // is the least laid out.
    layOut(layout, *this, std::max(1, contentsWidth), [&shown](const QTextLine &line) {
        shown.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    });
    return shown;
}

int WrappingLabel::linesHeight(int contentsWidth) const
{
    const QList<Line> laidOut = lines(contentsWidth);
    const QFontMetrics metrics(font());
    return std::max<int>(1, int(laidOut.size())) * metrics.lineSpacing();
}

QSize WrappingLabel::sizeHint() const
{
    qreal widest = 0;
    QTextLayout layout(shownText(), font());
    // Practically unbounded, so that lines end at the text's own breaks and the longest of them
    // sets the width.
    layOut(layout, *this, std::numeric_limits<qreal>::max() / 4,
           [&widest](const QTextLine &line) { widest = std::max(widest, line.naturalTextWidth()); });
    const QMargins margins = contentsMargins();
    // Rounded up: 80.2 becomes 81, since at 80 the text would wrap. heightForWidth() takes the
    // margins off again.
    const int width = int(std::ceil(widest)) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    // Any width holds the text, a character or so to a line; one line high.
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(u'M') + margins.left() + margins.right(),
            metrics.lineSpacing() + margins.top() + margins.bottom()};
}

bool WrappingLabel::hasHeightForWidth() const
{
    return true;
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return linesHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    QTextLayout layout(shownText(), font());
    layOut(layout, *this, std::max(1, inside.width()), [](const QTextLine &) {});
    layout.draw(&painter, inside.topLeft());
}

} // namespace Tessary
