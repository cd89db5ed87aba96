/*
 * Chooses between light and dark and gives the whole application the matching palette. The stored
 * preference decides first, then the desktop's answer, then the brightness of the platform
 * palette. Construction, a preference change and a desktop change each end in apply(), which works
 * the choice out afresh from the stored text and the last known desktop scheme.
 */
#include "Shared/UI/AppearanceController.h"

#include "Shared/UI/AppearancePreference.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

std::optional<ColorScheme> schemeOfDesktop(std::optional<DesktopColorScheme> desktop)
{
    // No answer and an answer without a preference both come out empty, which passes the decision
    // on to the platform palette.
    if (!desktop)
        return std::nullopt;
    switch (*desktop) {
    case DesktopColorScheme::dark:
        return ColorScheme::dark;
    case DesktopColorScheme::light:
        return ColorScheme::light;
    case DesktopColorScheme::noPreference:
        return std::nullopt;
    }
    return std::nullopt;
}

ColorScheme schemeOfPalette(const QPalette &palette)
{
    return Palette::isDark(palette) ? ColorScheme::dark : ColorScheme::light;
}

void useFusionStyle()
{
    // Fusion draws with the palette it is given; other styles may keep their own colours.
    if (QApplication::style() != nullptr
        && QApplication::style()->name().compare("fusion"_L1, Qt::CaseInsensitive) == 0)
        return;
    // When the style cannot be created the current one stays. setStyle() takes ownership of the
    // new style.
    if (QStyle *fusion = QStyleFactory::create(u"Fusion"_s))
        QApplication::setStyle(fusion);
}

} // namespace

// Replaces the application's own palette as a side effect, so the caller has to set that palette
// again, as apply() does.
QPalette AppearanceEnvironment::platformPaletteOfApplication()
{
    // An empty palette resolves every role from the platform's: this is the one public way back
    // to it once the application has set a palette of its own.
    if (QCoreApplication::testAttribute(Qt::AA_SetPalette))
        QApplication::setPalette(QPalette());
    return QApplication::palette();
}

AppearanceController::AppearanceController(Preferences &preferences, QObject *parent)
    : AppearanceController(preferences, AppearanceEnvironment{}, parent)
{ }

AppearanceController::AppearanceController(Preferences &preferences, AppearanceEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_environment(std::move(environment))
{
    // The style and the desktop scheme are settled before the first apply(), so the first palette
    // already takes both into account. Each environment function may be empty and is tested before
    // its call.
    useFusionStyle();
    if (m_environment.readDesktopColorScheme)
        m_desktopColorScheme = m_environment.readDesktopColorScheme();
    if (m_environment.followDesktopChanges) {
        // The portal is a child of this controller and goes with it.
        auto *portal = new DesktopAppearancePortal(this);
        connect(portal, &DesktopAppearancePortal::colorSchemeChanged, this,
                [this](DesktopColorScheme scheme) { setDesktopColorScheme(scheme); });
    }
    connect(&m_preferences, &Preferences::appearancePreferenceChanged, this, [this] { apply(); });
    apply();
}

AppearanceController::~AppearanceController() = default;

ColorScheme AppearanceController::resolveColorScheme(const QString &storedPreference,
                                                     std::optional<DesktopColorScheme> desktop,
                                                     const QPalette &platformPalette)
{
    // With nothing forced, a desktop that states no preference and a dark platform palette, the
    // first two steps yield nothing and the result is dark.
    if (const std::optional<ColorScheme> forced = colorSchemeFromStoredPreference(storedPreference))
        return *forced;
    if (const std::optional<ColorScheme> desktopScheme = schemeOfDesktop(desktop))
        return *desktopScheme;
    return schemeOfPalette(platformPalette);
}

void AppearanceController::setDesktopColorScheme(std::optional<DesktopColorScheme> scheme)
{
    m_desktopColorScheme = scheme;
    apply();
}

void AppearanceController::apply()
{
    const QString stored = m_preferences.appearancePreferenceText();
    const bool followsDesktop = !colorSchemeFromStoredPreference(stored).has_value();
    // The platform palette only tells the desktop's look when the portal gives no answer.
    QPalette platform;
    // The condition mirrors the order in resolveColorScheme(): when an earlier source decides, the
    // default palette passed on is never looked at. Asking only when needed also avoids disturbing
    // the application's palette.
    if (followsDesktop && !schemeOfDesktop(m_desktopColorScheme))
        platform = m_environment.platformPalette ? m_environment.platformPalette() : QApplication::palette();
    const ColorScheme scheme = resolveColorScheme(stored, m_desktopColorScheme, platform);
    const QPalette palette = Palette::forScheme(scheme);
    // Set even when the scheme is unchanged, because asking for the platform palette may have put
    // another one in place.
    QApplication::setPalette(palette);
    if (scheme == m_colorScheme)
        return;
    // Stored before the signal, and after the palette is set, so a slot finds both already new.
    m_colorScheme = scheme;
    emit colorSchemeChanged(scheme);
}

} // namespace Tessary
