/*
 * Makes ICC profiles in memory with lcms2 and passes their serialized bytes through
 * ColorProfile::fromIcc.
 */
#include "Support/ProfileFixtures.h"

#include <lcms2.h>

namespace Tessary::Test {

namespace {

// Takes over the profile and closes it, so callers must not use it afterwards. Bytes that fromIcc
// turns down give a default ColorProfile.
ColorProfile saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return ColorProfile::fromIcc(bytes).value_or(ColorProfile());
}

} // namespace

ColorProfile grayProfile()
{
    // In order: exponent, scale, offset, linear slope and threshold. Inputs below 0.04045 are
    // divided by 12.92, the others follow the power curve.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    const ColorProfile profile = saved(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return profile;
}

ColorProfile cmykProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    return saved(profile);
}

} // namespace Tessary::Test
