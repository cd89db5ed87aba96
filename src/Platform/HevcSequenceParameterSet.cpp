#include "Platform/HevcSequenceParameterSet.h"

namespace Tessary {

namespace {

constexpr int s_sequenceParameterSetType = 33;

// The bits of a NAL unit's payload: a 0x03 after two zero bytes is an emulation-prevention byte,
// not data. Like the decoder, this looks for them from the unit's first byte on.
class RbspBits
{
public:
    explicit RbspBits(QByteArrayView unit)
        : m_unit(unit)
    { }

    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | quint32(bit());
        return value;
    }

    void skip(int count)
    {
        for (int i = 0; i < count; ++i)
            bit();
    }

    // ue(v): an unsigned exp-Golomb code; fails beyond 32 bits of value.
    quint64 unsignedCode()
    {
        int zeros = 0;
        while (!m_failed && bit() == 0) {
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

    bool failed() const { return m_failed; }

private:
    int bit()
    {
        if (m_bitsLeft == 0 && !nextByte())
            return 0;
        --m_bitsLeft;
        return (m_current >> m_bitsLeft) & 1;
    }

    bool nextByte()
    {
        while (m_position < m_unit.size()) {
            const quint8 byte = quint8(m_unit[m_position++]);
            if (m_zeros >= 2 && byte == 0x03) {
                m_zeros = 0;
                continue;
            }
            m_zeros = byte == 0 ? m_zeros + 1 : 0;
            m_current = byte;
            m_bitsLeft = 8;
            return true;
        }
        m_failed = true;
        return false;
    }

    QByteArrayView m_unit;
    qsizetype m_position = 0;
    int m_zeros = 0;
    quint8 m_current = 0;
    int m_bitsLeft = 0;
    bool m_failed = false;
};

// profile_tier_level(1, maxSubLayersMinus1): the general profile (88 bits) and level (8 bits),
// then a present flag pair per sub-layer, padding to eight pairs, and the present parts.
void skipProfileTierLevel(RbspBits &bits, int maxSubLayersMinus1)
{
    bits.skip(88 + 8);
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = bits.bits(1) != 0;
        levelPresent[i] = bits.bits(1) != 0;
    }
    if (maxSubLayersMinus1 > 0)
        bits.skip(2 * (8 - maxSubLayersMinus1));
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i])
            bits.skip(88);
        if (levelPresent[i])
            bits.skip(8);
    }
}

} // namespace

bool HevcSequenceParameterSet::isSequenceParameterSet(QByteArrayView nalUnit)
{
    return !nalUnit.isEmpty() && ((quint8(nalUnit[0]) >> 1) & 0x3F) == s_sequenceParameterSetType;
}

std::optional<HevcSequenceParameterSet> HevcSequenceParameterSet::parse(QByteArrayView nalUnit)
{
    RbspBits bits(nalUnit);
    bits.skip(1); // forbidden_zero_bit
    if (bits.bits(6) != s_sequenceParameterSetType)
        return std::nullopt;
    bits.skip(6 + 3); // nuh_layer_id, nuh_temporal_id_plus1
    bits.skip(4); // sps_video_parameter_set_id
    const int maxSubLayersMinus1 = int(bits.bits(3));
    bits.skip(1); // sps_temporal_id_nesting_flag
    skipProfileTierLevel(bits, maxSubLayersMinus1);
    bits.unsignedCode(); // sps_seq_parameter_set_id
    const quint64 chromaFormat = bits.unsignedCode();
    if (chromaFormat > 3)
        return std::nullopt;
    if (chromaFormat == 3)
        bits.skip(1); // separate_colour_plane_flag: planes cropped in luma samples either way
    HevcSequenceParameterSet sps;
    sps.codedWidth = qint64(bits.unsignedCode());
    sps.codedHeight = qint64(bits.unsignedCode());
    if (bits.bits(1) != 0) { // conformance_window_flag
        // SubWidthC and SubHeightC: 4:2:0 halves both directions, 4:2:2 the width only; grey and
        // 4:4:4 crop in luma samples.
        const qint64 subWidth = chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
        const qint64 subHeight = chromaFormat == 1 ? 2 : 1;
        sps.cropLeft = qint64(bits.unsignedCode()) * subWidth;
        sps.cropRight = qint64(bits.unsignedCode()) * subWidth;
        sps.cropTop = qint64(bits.unsignedCode()) * subHeight;
        sps.cropBottom = qint64(bits.unsignedCode()) * subHeight;
    }
    if (bits.failed())
        return std::nullopt;
    return sps;
}

} // namespace Tessary
