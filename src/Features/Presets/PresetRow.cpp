/*
 * Lays out a symbol beside a name and summary from a copied preset, once, in the constructor.
 * Afterwards only the colours are renewed: a palette change passes through changeEvent to
 * applyColors, which draws the symbol again and recolours the summary. The static functions work
 * on a payload alone and need no row.
 */
#include "Features/Presets/PresetRow.h"

#include "Models/BorderUnit.h"
#include "Models/ExportFormat.h"
#include "Platform/DecimalFormat.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int rowSpacing = 10;
constexpr int textSpacing = 2;
constexpr int symbolSize = 20;

} // namespace

PresetRow::PresetRow(const PhotoPreset &preset, QWidget *parent)
    : QWidget(parent)
    , m_preset(preset)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(rowSpacing);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(symbolSize, symbolSize);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    m_name = new WrappingLabel(preset.name, this);
    texts->addWidget(m_name);
    m_summary = new QLabel(payloadSummary(preset.payload), this);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(false);
    m_summary->setFont(TypeScale::secondary());
    texts->addWidget(m_summary);
    layout->addLayout(texts, 1);

    setAccessibleName(preset.name);
    setAccessibleDescription(m_summary->text());
    // Must follow the creation of the symbol and summary labels, as it writes to both.
    applyColors();
}

QString PresetRow::systemImage() const
{
    return systemImage(m_preset.payload);
}

QString PresetRow::systemImage(const PresetPayload &payload)
{
    return payload.logo ? u"photo.badge.checkmark"_s : u"photo.on.rectangle"_s;
}

QString PresetRow::payloadSummary(const PresetPayload &payload, const QLocale &locale)
{
    // A width of 2.5 percent is formatted with one digit, a width of 120 in another unit with
    // none.
    const int fractionDigits = payload.borderUnit == BorderUnit::percent ? 1 : 0;
    // One arg call fills all the places in a single pass, so a percent sign inside a value is not
    // taken for a place marker.
    return tr("%1 %2 · %3 · %4 · %5")
        .arg(formattedDecimal(payload.borderWidth, fractionDigits, locale), suffix(payload.borderUnit),
             payload.captionEnabled ? tr("caption") : tr("no caption"), payload.logo ? tr("logo") : tr("no logo"),
             storedString(payload.exportFormat));
}

void PresetRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The flag keeps a palette change that arrives while applyColors runs from starting it again.
    if (event->type() == QEvent::PaletteChange && !m_applyingColors)
        applyColors();
}

void PresetRow::applyColors()
{
    m_applyingColors = true;
    // The symbol in the secondary colour, as the summary below the name.
    const QColor secondary = Palette::Text::secondary(palette());
    // The pixmap has its colour drawn in, so a new palette needs a new pixmap.
    m_icon->setPixmap(Icons::icon(systemImage(), secondary).pixmap(symbolSize, symbolSize));
    QPalette summaryPalette = m_summary->palette();
    summaryPalette.setColor(QPalette::WindowText, secondary);
    m_summary->setPalette(summaryPalette);
    m_applyingColors = false;
}

} // namespace Tessary
