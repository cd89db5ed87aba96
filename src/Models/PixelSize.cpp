#include "Models/PixelSize.h"

#include <QHashFunctions>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace Tessary {

QString PixelSize::formatted() const
{
    const QLocale locale;
    return locale.toString(width) + u" × "_s + locale.toString(height) + u" px"_s;
}

size_t qHash(const PixelSize &size, size_t seed) noexcept
{
    return qHashMulti(seed, size.width, size.height);
}

} // namespace Tessary
