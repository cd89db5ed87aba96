#pragma once

#include "Shared/UI/ColorScheme.h"
#include "Shared/UI/DesktopAppearancePortal.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

namespace Tessary {

class Preferences;

// What the appearance controller asks of the desktop; tests replace both questions.
struct AppearanceEnvironment
{
    // The desktop portal's colour scheme, asked once when the controller starts (blocking, with a
    // short timeout); nullopt when nothing answers.
    std::function<std::optional<DesktopColorScheme>()> readDesktopColorScheme
        = [] { return DesktopAppearancePortal::readColorScheme(); };
    // The palette the platform gives when the application sets none of its own.
    std::function<QPalette()> platformPalette = &platformPaletteOfApplication;
    // Whether to follow the portal's announcements of a changed setting.
    bool followDesktopChanges = true;

    // The real platformPalette: resets the application palette to the platform's and reads it.
    static QPalette platformPaletteOfApplication();
};

// Applies the appearance preference to the whole application: "Light" and "Dark" set the light or
// dark palette with the Fusion style; "System" (and any text that matches no case) follows the
// desktop: the portal's dark or light setting where it gives one, else the platform palette's own
// look, judged from its window colour. Every scheme is drawn with the application's own palette of
// that scheme, "System" included: a desktop's palette kept as it is gave other accent and link
// colours (a light blue start button that looked disabled, pure blue links).
//
// Re-applies on every change of the preference and of the desktop's setting. Every widget then
// receives a palette change, and the dynamic text colours (Palette::followTextColor) re-resolve.
// One controller per process, made after the QApplication; GUI thread only.
class AppearanceController : public QObject
{
    Q_OBJECT

public:
    AppearanceController(Preferences &preferences, QObject *parent = nullptr);
    AppearanceController(Preferences &preferences, AppearanceEnvironment environment, QObject *parent = nullptr);
    ~AppearanceController() override;

    // The scheme in effect now.
    ColorScheme colorScheme() const { return m_colorScheme; }
    bool isDark() const { return m_colorScheme == ColorScheme::dark; }

    // The rule above, for a stored preference text, the portal's answer and the platform palette.
    static ColorScheme resolveColorScheme(const QString &storedPreference, std::optional<DesktopColorScheme> desktop,
                                          const QPalette &platformPalette);

    // The desktop's setting changed (the portal's announcement; tests call it directly).
    void setDesktopColorScheme(std::optional<DesktopColorScheme> scheme);

    // Applies the current preference and desktop setting again.
    void apply();

signals:
    void colorSchemeChanged(Tessary::ColorScheme scheme);

private:
    Preferences &m_preferences;
    AppearanceEnvironment m_environment;
    std::optional<DesktopColorScheme> m_desktopColorScheme;
    ColorScheme m_colorScheme = ColorScheme::light;
};

} // namespace Tessary
