#pragma once

#include "Features/Shell/Inspector/AdvancedSettingsPopover.h"
#include "Features/Shell/Inspector/Binding.h"
#include "Models/LogoConfiguration.h"

namespace Tessary {

// The logo card's advanced settings: "Advanced Logo Settings", an explanation that follows the
// logo's position (frame edge for a border position, image edge for an image position) and four
// number rows: width (2…60 %, step 0.5, one digit), horizontal and vertical padding (0…1500 px)
// and opacity (0…1, shown as a whole percentage). Every row writes its one field through the
// binding at once, also during a drag; setLogo shows a configuration without writing anything.
// GUI thread only.
class LogoAdvancedPopover : public AdvancedSettingsPopover
{
    Q_OBJECT

public:
    using LogoBinding = Binding<LogoConfiguration>;

    explicit LogoAdvancedPopover(LogoBinding logo, QWidget *parent = nullptr);

    void setLogo(const LogoConfiguration &logo);

    static QString explanationFor(CaptionPosition position);

    PreciseSlider *widthRow() const { return m_width; }
    PreciseSlider *horizontalPaddingRow() const { return m_horizontalPadding; }
    PreciseSlider *verticalPaddingRow() const { return m_verticalPadding; }
    PreciseSlider *opacityRow() const { return m_opacity; }

private:
    LogoBinding m_logo;
    BoundSliderRows<LogoConfiguration> m_sliders{*this, m_logo};
    PreciseSlider *m_width = nullptr;
    PreciseSlider *m_horizontalPadding = nullptr;
    PreciseSlider *m_verticalPadding = nullptr;
    PreciseSlider *m_opacity = nullptr;
};

} // namespace Tessary
