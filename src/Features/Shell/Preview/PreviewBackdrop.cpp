/*
 * Maps a preview backdrop to its fill colour and to text colours that stay readable on it, and
 * loads or saves the user's choice. One light-or-dark decision drives both the foreground colours
 * and the colour scheme, so the two agree. The choice is kept separately for dark and light
 * appearance, and callers pass isDark to select which. Stored text is checked on reading, so an
 * unusable preference turns into a default and is not written back.
 */
#include "Features/Shell/Preview/PreviewBackdrop.h"

#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"

#include <algorithm>

namespace Tessary {

namespace {

bool usesLightForeground(PreviewBackdrop value)
{
    switch (value) {
    case PreviewBackdrop::black:
    case PreviewBackdrop::charcoal:
    case PreviewBackdrop::gray:
        return true;
    case PreviewBackdrop::lightGray:
    case PreviewBackdrop::white:
        return false;
    }
    return false;
}

// Picks white or black; the two floats are the opacities for each case. For charcoal,
// primaryForegroundColor gives white at 0.94, for lightGray black at 0.84.
QColor foreground(PreviewBackdrop value, float onDark, float onLight)
{
    return usesLightForeground(value) ? QColor::fromRgbF(1, 1, 1, onDark) : QColor::fromRgbF(0, 0, 0, onLight);
}

} // namespace

QColor color(PreviewBackdrop value)
{
    switch (value) {
    case PreviewBackdrop::black:
        return Palette::Backdrop::black();
    case PreviewBackdrop::charcoal:
        return Palette::Backdrop::charcoal();
    case PreviewBackdrop::gray:
        return Palette::Backdrop::gray();
    case PreviewBackdrop::lightGray:
        return Palette::Backdrop::lightGray();
    case PreviewBackdrop::white:
        return Palette::Backdrop::white();
    }
    return Palette::Backdrop::black();
}

ColorScheme foregroundColorScheme(PreviewBackdrop value)
{
    // The scheme describes the surroundings, not the text: a backdrop needing light text yields
    // dark.
    return usesLightForeground(value) ? ColorScheme::dark : ColorScheme::light;
}

QColor primaryForegroundColor(PreviewBackdrop value)
{
    return foreground(value, 0.94f, 0.84f);
}

QColor secondaryForegroundColor(PreviewBackdrop value)
{
    return foreground(value, 0.78f, 0.66f);
}

PreviewBackdrop resolvePreviewBackdrop(const QString &stored, bool isDark)
{
    const PreviewBackdrop fallback = isDark ? PreviewBackdrop::black : PreviewBackdrop::white;
    const std::optional<PreviewBackdrop> value = previewBackdropFromStoredString(stored);
    if (!value)
        return fallback;
    constexpr auto selectable = selectablePreviewBackdrops();
    // A string can parse to a valid backdrop that is not offered for selection; it is treated like
    // unreadable text and gives the appearance's default.
    return std::find(selectable.begin(), selectable.end(), *value) != selectable.end() ? *value : fallback;
}

PreviewBackdrop previewBackdrop(const Preferences &preferences, bool isDark)
{
    return resolvePreviewBackdrop(isDark ? preferences.previewBackdropDark() : preferences.previewBackdropLight(),
                                  isDark);
}

void setPreviewBackdrop(Preferences &preferences, bool isDark, PreviewBackdrop backdrop)
{
    if (isDark)
        preferences.setPreviewBackdropDark(storedString(backdrop));
    else
        preferences.setPreviewBackdropLight(storedString(backdrop));
}

} // namespace Tessary
