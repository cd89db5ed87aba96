#pragma once

#include "Models/EnumerationTable.h"
#include "Shared/UI/ColorScheme.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

class Preferences;

// The workspace colour behind the preview. It never changes the recipe, the rendering or an
// export. All five can be stored; only black, gray and white can be chosen.
enum class PreviewBackdrop {
    black,
    charcoal,
    gray,
    lightGray,
    white,
};

// The cases in their listed order with their stored strings.
inline constexpr auto previewBackdropTable = enumerationTable<PreviewBackdrop, "PreviewBackdrop">({
    {PreviewBackdrop::black, QT_TRANSLATE_NOOP("PreviewBackdrop", "Black")},
    {PreviewBackdrop::charcoal, QT_TRANSLATE_NOOP("PreviewBackdrop", "Charcoal")},
    {PreviewBackdrop::gray, QT_TRANSLATE_NOOP("PreviewBackdrop", "Gray")},
    {PreviewBackdrop::lightGray, QT_TRANSLATE_NOOP("PreviewBackdrop", "Light Gray")},
    {PreviewBackdrop::white, QT_TRANSLATE_NOOP("PreviewBackdrop", "White")},
});

inline QString storedString(PreviewBackdrop value)
{
    return previewBackdropTable.storedString(value);
}

// The label shown for it (the stored text in English), in the user's language.
inline QString displayName(PreviewBackdrop value)
{
    return previewBackdropTable.displayName(value);
}

inline std::optional<PreviewBackdrop> previewBackdropFromStoredString(const QString &text)
{
    return previewBackdropTable.fromStoredString(text);
}

constexpr std::array<PreviewBackdrop, 5> allPreviewBackdrops()
{
    return previewBackdropTable.values();
}

// The cases the backdrop menu offers, in its order.
constexpr std::array<PreviewBackdrop, 3> selectablePreviewBackdrops()
{
    return {PreviewBackdrop::black, PreviewBackdrop::gray, PreviewBackdrop::white};
}

inline size_t qHash(PreviewBackdrop value, size_t seed = 0) noexcept
{
    return previewBackdropTable.hash(value, seed);
}

// The backdrop's fixed colour (Palette::Backdrop).
QColor color(PreviewBackdrop value);
// The scheme of what is drawn on it: dark for black, charcoal and gray; light for the others.
ColorScheme foregroundColorScheme(PreviewBackdrop value);
// Text and symbols drawn directly on it: white at 0.94 on the dark ones, black at 0.84 on the
// light ones.
QColor primaryForegroundColor(PreviewBackdrop value);
// White at 0.78 on the dark ones, black at 0.66 on the light ones.
QColor secondaryForegroundColor(PreviewBackdrop value);

// The backdrop to show for a stored text: its case when that is one of the selectable ones,
// otherwise (no exact match, "Charcoal", "Light Gray") black in the dark scheme, white in the
// light one.
PreviewBackdrop resolvePreviewBackdrop(const QString &stored, bool isDark);

// The stored choice of a scheme ("previewBackdropDark" when isDark, else "previewBackdropLight"),
// resolved as above; the stored text itself is left as it is.
PreviewBackdrop previewBackdrop(const Preferences &preferences, bool isDark);
// Stores the choice under the key of that scheme only; the other scheme keeps its own.
void setPreviewBackdrop(Preferences &preferences, bool isDark, PreviewBackdrop backdrop);

} // namespace Tessary
