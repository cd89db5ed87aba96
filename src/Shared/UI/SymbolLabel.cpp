/*
 * Lays out an empty placeholder widget beside a text label and paints the icon over the
 * placeholder's area from the parent's paintEvent. Font changes resize the placeholder, and colour
 * or palette changes schedule a repaint, in which the icon is looked up again in the resolved
 * colour.
 */
#include "Shared/UI/SymbolLabel.h"

#include "Shared/UI/Icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int symbolSpacing = 5;

} // namespace

SymbolLabel::SymbolLabel(const QString &systemImage, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(symbolSpacing);
    // Only keeps the symbol's place; paintEvent draws it.
    m_symbol = new QWidget(this);
    m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
    layout->addWidget(m_text, 1, Qt::AlignVCenter);
    setTextColor(m_color);
    updateSymbolSpace();
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void SymbolLabel::setTextFont(const QFont &font)
{
    m_text->setFont(font);
    updateSymbolSpace();
}

void SymbolLabel::setTextColor(Palette::TextColor color)
{
    m_color = color;
    Palette::followTextColor(m_text, color);
    // The label's colour is handled by the call above; the symbol is painted by this widget, so it
    // needs its own repaint.
    update();
}

void SymbolLabel::updateSymbolSpace()
{
    const int side = QFontMetrics(m_text->font()).ascent();
    m_symbol->setFixedSize(side, side);
    update();
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    const QIcon symbol = Icons::icon(m_systemImage, Palette::resolve(m_color, palette()));
    if (symbol.isNull())
        return;
    QPainter painter(this);
    // The placeholder is a direct child, so its geometry is already in this widget's coordinates.
    // It draws nothing itself and leaves the icon visible.
    symbol.paint(&painter, m_symbol->geometry());
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

} // namespace Tessary
