/*
 * Paints, measures and handles input for one row, taking its values from the model's roles and its
 * thumbnail from PhotoListModel directly. checkboxRect and thumbnailRect derive the geometry from
 * the option alone, and painting, clicks and tooltips share them, so what is drawn and what reacts
 * stay in the same place. textHeight likewise serves both sizeHint and paint, which keeps the
 * reserved height equal to the height drawn. A click or key press goes to the model as setData,
 * and the row looks different only after the model has reported the change.
 */
#include "Features/Shell/Sidebar/PhotoRowDelegate.h"

#include "Features/Shell/Sidebar/PhotoListModel.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The name's font is left for the caller to fill in from the style option, so it follows the
// view's font; the other lines take theirs from the type scale.
struct RowFonts
{
    QFont name;
    QFont size = TypeScale::secondary();
    QFont format = TypeScale::tertiary();
    QFont excluded = TypeScale::tertiaryEmphasis();
};

// Must count the same lines and gaps that paint draws. With font heights of 16, 14, 13 and 13 an
// included row needs 16 + 2 + 14 + 2 + 13 = 47 and an excluded one 47 + 2 + 13 = 62.
int textHeight(const RowFonts &fonts, bool excluded)
{
    int height = QFontMetrics(fonts.name).height() + PhotoRowDelegate::lineSpacing + QFontMetrics(fonts.size).height()
        + PhotoRowDelegate::lineSpacing + QFontMetrics(fonts.format).height();
    if (excluded)
        height += PhotoRowDelegate::lineSpacing + QFontMetrics(fonts.excluded).height();
    return height;
}

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

QSize indicatorSize(const QStyleOptionViewItem &option)
{
    QStyle *style = styleOf(option);
    return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                 style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
}

// Colours of the row's texts: on a highlighted row the highlight's text colour, dimmed for the
// lesser lines like the dynamic text colours are.
QColor lineColor(const QStyleOptionViewItem &option, Palette::TextColor color)
{
    // The fading is done through alpha, so the highlight colour behind the text shows through.
    // Primary text keeps the highlighted colour unchanged.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (!selected)
        return color == Palette::TextColor::primary ? option.palette.color(QPalette::Text)
                                                    : Palette::resolve(color, option.palette);
    QColor highlighted = option.palette.color(QPalette::HighlightedText);
    if (color == Palette::TextColor::secondary)
        highlighted.setAlphaF(0.78f);
    else if (color == Palette::TextColor::tertiary)
        highlighted.setAlphaF(0.66f);
    return highlighted;
}

// Linear per channel: amount 0 gives from, 1 gives to. White to black at 0.55 gives 1 + (0 - 1) ×
// 0.55 = 0.45 in each channel. The alpha of both inputs is dropped and the result is opaque.
QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

// Fusion outlines its box in a shade of the window colour and fills it with the base colour, so
// on a list's base in the dark palette the box vanishes and only the tick shows. The row draws
// the box itself, its outline taken against what lies behind it: between the base and the text
// colour on a plain row, the highlighted text colour on a highlighted one. An unusable box is
// drawn in the disabled colours, dimmed but still there.
void drawCheckbox(QPainter *painter, const QRect &rect, const QStyleOptionViewItem &option, bool checked, bool enabled)
{
    const QPalette &palette = option.palette;
    const QPalette::ColorGroup group = enabled ? palette.currentColorGroup() : QPalette::Disabled;
    const QColor fill = palette.color(group, QPalette::Base);
    const QColor mark = palette.color(group, QPalette::Text);
    // The highlight is read in the palette's current group even for a disabled box, because the
    // style has painted the row behind it as usual; only the box's own colours switch to the
    // disabled group. A disabled box then goes 0.6 of the way from the highlight to its text
    // colour.
    const QColor outline = option.state.testFlag(QStyle::State_Selected)
        ? mixed(palette.color(palette.currentColorGroup(), QPalette::Highlight),
                palette.color(group, QPalette::HighlightedText), enabled ? 1.0 : 0.6)
        : mixed(fill, mark, 0.55);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A one-pixel line on the pixel centres of the box's edge stays crisp.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(outline, 1.0));
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 2.0, 2.0);
    if (checked) {
        // The tick's line grows with the box: at a height of 13 it is 0.13 × 13 = 1.69 wide. At a
        // height of 9 that would be 1.17, so the lower bound of 1.5 applies. The qMax keeps the
        // upper bound from falling below the lower one for tiny boxes, which std::clamp does not
        // permit.
        const qreal width = std::clamp(0.13 * box.height(), 1.5, qMax(1.5, 0.2 * box.height()));
        painter->setPen(QPen(mark, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        QPainterPath tick;
        // The tick's corners are fractions of the box, so its shape holds at whatever indicator
        // size the style reports.
        tick.moveTo(box.left() + 0.24 * box.width(), box.top() + 0.52 * box.height());
        tick.lineTo(box.left() + 0.43 * box.width(), box.top() + 0.72 * box.height());
        tick.lineTo(box.left() + 0.77 * box.width(), box.top() + 0.3 * box.height());
        painter->drawPath(tick);
    }
    painter->restore();
}

} // namespace

QRect PhotoRowDelegate::checkboxRect(const QStyleOptionViewItem &option)
{
    const QSize size = indicatorSize(option);
    const QRect row = option.rect;
    // For a row at (0, 0), 53 high, with a 14 × 14 indicator this gives x = 8 and y = (53 - 14) /
    // 2 = 19.
    return QRect(QPoint(row.left() + horizontalPadding, row.top() + (row.height() - size.height()) / 2), size);
}

QRect PhotoRowDelegate::thumbnailRect(const QStyleOptionViewItem &option)
{
    const QRect check = checkboxRect(option);
    const QRect row = option.rect;
    // QRect::right() is the last column inside the rectangle, hence the + 1. Continuing the
    // example, the box ends at column 21 and the thumbnail starts at 21 + 1 + 10 = 32.
    return QRect(QPoint(check.right() + 1 + spacing, row.top() + (row.height() - PhotoListModel::thumbnailHeight) / 2),
                 QSize(PhotoListModel::thumbnailWidth, PhotoListModel::thumbnailHeight));
}

void PhotoRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Fills in the font and the item's state from the index; the working copy is needed because
    // option is const.
    initStyleOption(&opt, index);
    // The row draws its own parts; the style only draws the row's background and highlight.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle *style = styleOf(opt);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const bool included = index.data(PhotoListModel::includedRole).toBool();
    const bool canChange = index.flags().testFlag(Qt::ItemIsUserCheckable);

    painter->save();

    // The box counts as usable only if the model lets inclusion change and the view's row is
    // enabled.
    drawCheckbox(painter, checkboxRect(opt), opt, included, canChange && opt.state.testFlag(QStyle::State_Enabled));

    const QRect thumb = thumbnailRect(opt);
    // The thumbnail is not offered through a role, so it needs the concrete model. With another
    // model, such as a proxy in between, the frame stays blank and the rest of the row is still
    // drawn.
    if (const auto *model = qobject_cast<const PhotoListModel *>(index.model())) {
        // The ratio comes from the device being painted on, so a window moved to another screen
        // asks for a thumbnail made for that screen.
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = model->thumbnail(index, ratio);
        painter->setOpacity(included ? 1.0 : excludedOpacity);
        painter->drawPixmap(thumb.topLeft(), pixmap);
        painter->setOpacity(1.0);
    }

    RowFonts fonts;
    fonts.name = opt.font;
    const int left = thumb.right() + 1 + spacing;
    // With the thumbnail at 32 the text starts at 32 + 52 + 10 = 94. In a row 300 wide right() is
    // 299, so the width is 299 - 8 - 94 + 1 = 198, leaving 8 px free at the edge. The qMax covers
    // rows too narrow for any text.
    const int width = qMax(0, opt.rect.right() - horizontalPadding - left + 1);
    int y = opt.rect.top() + (opt.rect.height() - textHeight(fonts, !included)) / 2;
    const auto drawLine = [&](const QFont &font, Palette::TextColor color, const QString &text) {
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(lineColor(opt, color));
        // One line each; a long text is cut with an ellipsis rather than wrapped.
        const QString shown = metrics.elidedText(text, Qt::ElideMiddle, width);
        painter->drawText(QRect(left, y, width, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // Moves the shared y on for the next call, so the order of the drawLine calls is the order
        // of the lines.
        y += metrics.height() + lineSpacing;
    };
    drawLine(fonts.name, Palette::TextColor::primary, index.data(Qt::DisplayRole).toString());
    drawLine(fonts.size, Palette::TextColor::secondary, index.data(PhotoListModel::sizeTextRole).toString());
    drawLine(fonts.format, Palette::TextColor::tertiary, index.data(PhotoListModel::formatRole).toString());
    if (!included)
        drawLine(fonts.excluded, Palette::TextColor::secondary, tr("Excluded from export"));

    if (opt.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        // Copies just the base part, with state, palette and direction, as the two option types
        // have no more than that in common.
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect.adjusted(1, 1, -1, -1);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
    painter->restore();
}

QSize PhotoRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    RowFonts fonts;
    fonts.name = option.font;
    const bool included = index.data(PhotoListModel::includedRole).toBool();
    // The thumbnail sets the least height of 42. With 47 px of text the row becomes 47 + 2 × 3 =
    // 53 high, and 68 once the excluded line brings the text to 62.
    const int content = qMax(PhotoListModel::thumbnailHeight, textHeight(fonts, !included));
    const int width = horizontalPadding + indicatorSize(option).width() + spacing + PhotoListModel::thumbnailWidth
        + spacing + QFontMetrics(fonts.name).horizontalAdvance(index.data(Qt::DisplayRole).toString())
        + horizontalPadding;
    return QSize(width, content + 2 * verticalPadding);
}

bool PhotoRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (model == nullptr || !index.isValid())
        return false;
    const bool canChange = index.flags().testFlag(Qt::ItemIsUserCheckable);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The target is two pixels larger on each side than the drawn box: one at columns 8 to 21
        // answers from 6 to 23. Clicks elsewhere return false, which leaves selecting the row to
        // the view.
        if (mouse->button() != Qt::LeftButton
            || !checkboxRect(option).adjusted(-2, -2, 2, 2).contains(mouse->position().toPoint()))
            return false;
        // Pressing the box neither selects the row nor starts a drag; only the release counts.
        if (event->type() == QEvent::MouseButtonRelease && canChange) {
            const bool included = index.data(PhotoListModel::includedRole).toBool();
            model->setData(index, included ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select)
            return false;
        // The key is still consumed when inclusion is locked, so the view does not go on to handle
        // it in its own way.
        if (!canChange)
            return true;
        const bool included = index.data(PhotoListModel::includedRole).toBool();
        model->setData(index, included ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    default:
        return false;
    }
}

bool PhotoRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The help belongs to the checkbox alone; the rest of the row has none.
    if (checkboxRect(option).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view);
    } else {
        // Takes down a tip still showing when the pointer has moved from the box to another part
        // of the row.
        QToolTip::hideText();
    }
    return true;
}

} // namespace Tessary
