#pragma once

namespace Tessary {

// The two looks of the application's windows. Qt has no colour-scheme API here: a scheme is
// carried by the palette (Palette::forScheme) and recognised by it (Palette::isDark).
enum class ColorScheme {
    light,
    dark,
};

} // namespace Tessary
