#include "Features/Shell/Preview/PreviewBackdrop.h"

#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;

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

QColor foreground(PreviewBackdrop value, float onDark, float onLight)
{
    return usesLightForeground(value) ? QColor::fromRgbF(1, 1, 1, onDark) : QColor::fromRgbF(0, 0, 0, onLight);
}

// The stored texts are also the English labels: marked for translation here, translated only for
// display, so that what is stored never depends on the language.
const char *englishName(PreviewBackdrop value)
{
    switch (value) {
    case PreviewBackdrop::black:
        return QT_TRANSLATE_NOOP("PreviewBackdrop", "Black");
    case PreviewBackdrop::charcoal:
        return QT_TRANSLATE_NOOP("PreviewBackdrop", "Charcoal");
    case PreviewBackdrop::gray:
        return QT_TRANSLATE_NOOP("PreviewBackdrop", "Gray");
    case PreviewBackdrop::lightGray:
        return QT_TRANSLATE_NOOP("PreviewBackdrop", "Light Gray");
    case PreviewBackdrop::white:
        return QT_TRANSLATE_NOOP("PreviewBackdrop", "White");
    }
    return "";
}

} // namespace

QString storedString(PreviewBackdrop value)
{
    return QString::fromUtf8(englishName(value));
}

QString displayName(PreviewBackdrop value)
{
    return QCoreApplication::translate("PreviewBackdrop", englishName(value));
}

std::optional<PreviewBackdrop> previewBackdropFromStoredString(const QString &text)
{
    for (PreviewBackdrop value : allPreviewBackdrops()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

size_t qHash(PreviewBackdrop value, size_t seed) noexcept
{
    return ::qHash(storedString(value), seed);
}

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
