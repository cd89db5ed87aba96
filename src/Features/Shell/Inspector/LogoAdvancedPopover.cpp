/*
 * Builds four slider rows, each tied to one field of the logo configuration, under an explanation
 * that depends on the logo's position. The rows write through the binding given to the
 * constructor; setLogo goes the other way and shows a configuration in text and rows.
 */
#include "Features/Shell/Inspector/LogoAdvancedPopover.h"

#include "Shared/UI/PreciseSlider.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace Tessary {

LogoAdvancedPopover::LogoAdvancedPopover(LogoBinding logo, QWidget *parent)
    : AdvancedSettingsPopover(tr("Advanced Logo Settings"), QString(), parent)
    , m_logo(std::move(logo))
{
    // Without a getter the rows start from a default LogoConfiguration.
    const LogoConfiguration shown = m_logo.get ? m_logo.get() : LogoConfiguration{};
    m_width = m_sliders.add({tr("Width"), {2, 60}, 0.5, u"%"_s, 1, 1}, &LogoConfiguration::widthPercent);
    m_horizontalPadding
        = m_sliders.add({tr("Horizontal padding"), {0, 1500}, 1, u"px"_s}, &LogoConfiguration::horizontalPadding);
    m_verticalPadding
        = m_sliders.add({tr("Vertical padding"), {0, 1500}, 1, u"px"_s}, &LogoConfiguration::verticalPadding);
    // Stored as a fraction and shown times 100: 0.35 reads as 35 %, and one step of 0.01 is one
    // percent.
    m_opacity = m_sliders.add({tr("Opacity"), {0, 1}, 0.01, u"%"_s, 100}, &LogoConfiguration::opacity);
    alignTitles({m_width->titleLabel(), m_horizontalPadding->titleLabel(), m_verticalPadding->titleLabel(),
                 m_opacity->titleLabel()});
    // Comes last, since the rows must be added before they can show values.
    setLogo(shown);
}

void LogoAdvancedPopover::setLogo(const LogoConfiguration &logo)
{
    // Set again each time because the position may have changed since the last call.
    setExplanation(explanationFor(logo.position));
    m_sliders.show(logo);
}

QString LogoAdvancedPopover::explanationFor(CaptionPosition position)
{
    return isInBorder(position) ? tr("Size is relative to the photo width; padding is measured from the frame edge.")
                                : tr("Size is relative to the photo width; padding is measured from the image edge.");
}

} // namespace Tessary
