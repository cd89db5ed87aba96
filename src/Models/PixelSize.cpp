/*
 * Turns a pixel size into translatable display text and a hash over both sides.
 */
#include "Models/PixelSize.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace Tessary {

QString PixelSize::formatted() const
{
    // Built on each call, so a changed default locale shows next time.
    const QLocale locale;
    return QCoreApplication::translate("PixelSize", "%1 × %2 px").arg(locale.toString(width), locale.toString(height));
}

size_t qHash(const PixelSize &size, size_t seed) noexcept
{
    return qHashMulti(seed, size.width, size.height);
}

} // namespace Tessary
