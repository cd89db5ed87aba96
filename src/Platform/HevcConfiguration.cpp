#include "Platform/HevcConfiguration.h"

#include "Platform/ByteReader.h"

namespace Tessary {

std::optional<HevcConfiguration> HevcConfiguration::parse(QByteArrayView payload)
{
    ByteReader reader(payload);
    // configurationVersion, the profile, tier and level, segmentation, parallelism, chroma format,
    // bit depths and frame rate; then the byte that ends in lengthSizeMinusOne.
    reader.skip(21);
    HevcConfiguration configuration;
    configuration.lengthSize = (reader.u8() & 0x3) + 1;
    const quint8 arrays = reader.u8();
    for (quint8 a = 0; a < arrays && !reader.failed(); ++a) {
        reader.u8(); // array_completeness and NAL_unit_type: the units' own headers tell their types
        const quint16 count = reader.u16();
        for (quint16 n = 0; n < count && !reader.failed(); ++n) {
            const quint16 length = reader.u16();
            const QByteArrayView unit = reader.take(length);
            if (!reader.failed())
                configuration.nalUnits.append(unit);
        }
    }
    if (reader.failed())
        return std::nullopt;
    return configuration;
}

} // namespace Tessary
