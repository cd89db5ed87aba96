/*
 * Makes ColorProfile values, either from ICC bytes supplied by a caller or from the built-in sRGB
 * and Display P3 definitions. Supplied bytes are opened with lcms2 just long enough to read the
 * model and name, and are then kept unchanged. The built-in profiles go the other way: lcms2
 * builds them, they are given a description, and they are serialised to bytes once per process.
 */
#include "Platform/ColorProfile.h"

#include <lcms2.h>

#include <memory>

namespace Tessary {

namespace {

struct ProfileCloser
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// Calls lcms2 twice: with no buffer it reports the size, then it fills a buffer of that size.
// Failure gives empty bytes, and so a ColorProfile whose isValid() is false.
QByteArray saveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

// Must run before saveProfile() for the name to be in the bytes. cmsWriteTag stores a copy, so the
// text is freed here.
void setDescription(cmsHPROFILE profile, const wchar_t *text)
{
    cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(mlu, "en", "US", text);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

ColorProfile makeStandard(bool p3)
{
    ProfileHandle profile;
    if (!p3) {
        profile.reset(cmsCreate_sRGBProfile());
        setDescription(profile.get(), L"sRGB IEC61966-2.1");
    } else {
        // Display P3: DCI-P3 primaries, D65 white, the sRGB transfer curve.
        const cmsCIExyY white = {0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
        // In the order lcms2's type 4 expects: from 0.04045 up the result is (a * x + b) ^ 2.4,
        // below it x / 12.92. Both pieces give about 0.00313 at the join.
        const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
        // One curve serves all three channels, and the profile keeps its own copies, so it is
        // freed exactly once.
        cmsToneCurve *curves[3] = {curve, curve, curve};
        profile.reset(cmsCreateRGBProfile(&white, &primaries, curves));
        cmsFreeToneCurve(curve);
        setDescription(profile.get(), L"Display P3");
    }
    const QByteArray bytes = saveProfile(profile.get());
    return ColorProfile(bytes, ColorProfile::Model::rgb,
                        p3 ? QStringLiteral("Display P3") : QStringLiteral("sRGB IEC61966-2.1"));
}

} // namespace

ColorProfile::ColorProfile(QByteArray icc, Model model, QString name)
    : m_icc(std::move(icc))
    , m_model(model)
    , m_name(std::move(name))
{ }

std::optional<ColorProfile> ColorProfile::fromIcc(const QByteArray &icc)
{
    if (icc.isEmpty() || icc.size() > std::numeric_limits<cmsUInt32Number>::max())
        return std::nullopt;
    ProfileHandle profile(cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size())));
    if (!profile)
        return std::nullopt;

    Model model = Model::other;
    switch (cmsGetColorSpace(profile.get())) {
    case cmsSigRgbData:
        model = Model::rgb;
        break;
    case cmsSigGrayData:
        model = Model::gray;
        break;
    case cmsSigCmykData:
        model = Model::cmyk;
        break;
    default:
        break;
    }

    QString name;
    // The length is in bytes and includes the terminator, so one wchar_t or less means there is no
    // name.
    const cmsUInt32Number length = cmsGetProfileInfo(profile.get(), cmsInfoDescription, "en", "US", nullptr, 0);
    if (length > sizeof(wchar_t)) {
        std::wstring text(length / sizeof(wchar_t), L'\0');
        cmsGetProfileInfo(profile.get(), cmsInfoDescription, "en", "US", text.data(), length);
        // Going through c_str() stops at the terminator, which would otherwise end up in the name.
        name = QString::fromWCharArray(text.c_str()).trimmed();
    }
    return ColorProfile(icc, model, name);
}

const ColorProfile &ColorProfile::sRGB()
{
    // Built on first use, and only once even if threads race. Equality is by bytes, so an sRGB
    // profile from elsewhere with other bytes is not equal to this one.
    static const ColorProfile profile = makeStandard(false);
    return profile;
}

const ColorProfile &ColorProfile::displayP3()
{
    static const ColorProfile profile = makeStandard(true);
    return profile;
}

} // namespace Tessary
