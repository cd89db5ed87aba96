/*
 * Places a symbol beside a wrapping text and colours both from the widget's palette. The
 * constructor applies the colour once; later palette changes reach applyColor() through
 * changeEvent(), which ignores them while m_applying is set.
 */
#include "Features/Batch/ExportWarningLabel.h"

#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace Tessary {

ExportWarningLabel::ExportWarningLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_symbol = new QLabel(this);
    // The symbol is a pixmap without text, so it needs a name of its own for screen readers.
    m_symbol->setAccessibleName(tr("Warning"));
    m_text = new QLabel(text, this);
    // Characters such as < and & are shown as they are, not read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // Given more height than it needs, the text stays beside the symbol.
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(TypeScale::secondary());
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setAccessibleName(text);
    applyColor();
}

QString ExportWarningLabel::text() const
{
    return m_text->text();
}

QColor ExportWarningLabel::warningColor(const QPalette &palette)
{
    return Palette::isDark(palette) ? QColor(0xFF, 0xA2, 0x2E) : QColor(0xB3, 0x5A, 0x00);
}

void ExportWarningLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
}

void ExportWarningLabel::applyColor()
{
    m_applying = true;
    const QColor color = warningColor(palette());
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, color);
    m_text->setPalette(textPalette);
    // The symbol is a square as high as one line of the text. At a device pixel ratio of 2, a side
    // of 16 asks for 32 by 32 device pixels, which keeps it sharp.
    const int side = QFontMetrics(m_text->font()).height();
    m_symbol->setPixmap(
        Icons::icon(u"exclamationmark.triangle"_s, color).pixmap(QSize(side, side), devicePixelRatioF()));
    m_applying = false;
}

} // namespace Tessary
