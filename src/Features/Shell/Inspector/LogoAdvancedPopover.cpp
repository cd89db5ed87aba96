#include "Features/Shell/Inspector/LogoAdvancedPopover.h"

#include "Shared/UI/PreciseSlider.h"

#include <QLabel>

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

LogoAdvancedPopover::LogoAdvancedPopover(LogoBinding logo, QWidget *parent)
    : AdvancedSettingsPopover(tr("Advanced Logo Settings"), QString(), new QWidget, parent)
    , m_logo(std::move(logo))
{
    auto *rows = new QVBoxLayout(content());
    rows->setContentsMargins(0, 0, 0, 0);
    const LogoConfiguration shown = m_logo.get ? m_logo.get() : LogoConfiguration{};
    const auto addRow
        = [this, rows](const QString &title, double value, ClosedRange range, double step, const QString &suffix,
                       double multiplier, int digits, double LogoConfiguration::*field) {
              auto *row = new PreciseSlider(title, value, range, step, suffix, multiplier, digits, content());
              rows->addWidget(row);
              connect(row, &PreciseSlider::valueEdited, this, [this, field](double edited) {
                  m_logo.edit([field, edited](LogoConfiguration &configuration) { configuration.*field = edited; });
              });
              return row;
          };
    m_width = addRow(tr("Width"), shown.widthPercent, {2, 60}, 0.5, u"%"_s, 1, 1, &LogoConfiguration::widthPercent);
    m_horizontalPadding = addRow(tr("Horizontal padding"), shown.horizontalPadding, {0, 1500}, 1, u"px"_s, 1, 0,
                                 &LogoConfiguration::horizontalPadding);
    m_verticalPadding = addRow(tr("Vertical padding"), shown.verticalPadding, {0, 1500}, 1, u"px"_s, 1, 0,
                               &LogoConfiguration::verticalPadding);
    m_opacity = addRow(tr("Opacity"), shown.opacity, {0, 1}, 0.01, u"%"_s, 100, 0, &LogoConfiguration::opacity);
    alignTitles({m_width->titleLabel(), m_horizontalPadding->titleLabel(), m_verticalPadding->titleLabel(),
                 m_opacity->titleLabel()});
    setLogo(shown);
}

void LogoAdvancedPopover::setLogo(const LogoConfiguration &logo)
{
    setExplanation(explanationFor(logo.position));
    m_width->setValue(logo.widthPercent);
    m_horizontalPadding->setValue(logo.horizontalPadding);
    m_verticalPadding->setValue(logo.verticalPadding);
    m_opacity->setValue(logo.opacity);
}

QString LogoAdvancedPopover::explanationFor(CaptionPosition position)
{
    return isInBorder(position) ? tr("Size is relative to the photo width; padding is measured from the frame edge.")
                                : tr("Size is relative to the photo width; padding is measured from the image edge.");
}

} // namespace Tessary
