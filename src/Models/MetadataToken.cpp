/*
 * Gives metadata tokens a translated name for display and a braced form for templates. The braced
 * form is built from the stored string, not the translated name, so templates do not depend on the
 * interface language.
 */
#include "Models/MetadataToken.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Tessary {

// The context "MetadataToken" and the English text together are the key of a translation, so
// rewording a text here loses its existing translations until they are updated. The lookup runs on
// each call, so a name already fetched does not follow a later change of language.
QString displayName(MetadataToken value)
{
    switch (value) {
    case MetadataToken::filename:
        return QCoreApplication::translate("MetadataToken", "Filename");
    case MetadataToken::captureDate:
        return QCoreApplication::translate("MetadataToken", "Capture Date");
    case MetadataToken::camera:
        return QCoreApplication::translate("MetadataToken", "Camera");
    case MetadataToken::cameraMake:
        return QCoreApplication::translate("MetadataToken", "Camera Make");
    case MetadataToken::cameraModel:
        return QCoreApplication::translate("MetadataToken", "Camera Model");
    case MetadataToken::lens:
        return QCoreApplication::translate("MetadataToken", "Lens");
    case MetadataToken::focalLength:
        return QCoreApplication::translate("MetadataToken", "Focal Length");
    case MetadataToken::aperture:
        return QCoreApplication::translate("MetadataToken", "Aperture");
    case MetadataToken::shutterSpeed:
        return QCoreApplication::translate("MetadataToken", "Shutter Speed");
    case MetadataToken::iso:
        return QCoreApplication::translate("MetadataToken", "ISO");
    case MetadataToken::exposureCompensation:
        return QCoreApplication::translate("MetadataToken", "Exposure Compensation");
    case MetadataToken::artist:
        return QCoreApplication::translate("MetadataToken", "Artist");
    case MetadataToken::copyright:
        return QCoreApplication::translate("MetadataToken", "Copyright");
    case MetadataToken::title:
        return QCoreApplication::translate("MetadataToken", "Title");
    case MetadataToken::caption:
        return QCoreApplication::translate("MetadataToken", "Caption");
    case MetadataToken::year:
        return QCoreApplication::translate("MetadataToken", "Year");
    }
    // A value without a case above gets an empty name, so a new token needs its own case.
    return {};
}

// CaptionSegment::parse reverses this: it cuts the braces off "{camera}" and looks up "camera"
// among the stored strings.
QString templateValue(MetadataToken token)
{
    return u'{' + storedString(token) + u'}';
}

} // namespace Tessary
