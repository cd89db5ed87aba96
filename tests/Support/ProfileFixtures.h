#pragma once

#include "Platform/ColorProfile.h"

namespace Tessary::Test {

// ICC profiles of other colour models, made with lcms2: a grey profile with the sRGB curve, and
// a CMYK output profile (a placeholder without tables: enough to be read as CMYK).
ColorProfile grayProfile();
ColorProfile cmykProfile();

} // namespace Tessary::Test
