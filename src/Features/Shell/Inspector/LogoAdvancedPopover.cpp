#include "Features/Shell/Inspector/LogoAdvancedPopover.h"

#include "Shared/UI/PreciseSlider.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace Tessary {

LogoAdvancedPopover::LogoAdvancedPopover(LogoBinding logo, QWidget *parent)
    : AdvancedSettingsPopover(tr("Advanced Logo Settings"), QString(), parent)
    , m_logo(std::move(logo))
{
    const LogoConfiguration shown = m_logo.get ? m_logo.get() : LogoConfiguration{};
    m_width = addSliderRow({tr("Width"), {2, 60}, 0.5, u"%"_s, 1, 1}, m_logo, &LogoConfiguration::widthPercent);
    m_horizontalPadding = addSliderRow({tr("Horizontal padding"), {0, 1500}, 1, u"px"_s}, m_logo,
                                       &LogoConfiguration::horizontalPadding);
    m_verticalPadding
        = addSliderRow({tr("Vertical padding"), {0, 1500}, 1, u"px"_s}, m_logo, &LogoConfiguration::verticalPadding);
    m_opacity = addSliderRow({tr("Opacity"), {0, 1}, 0.01, u"%"_s, 100}, m_logo, &LogoConfiguration::opacity);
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
