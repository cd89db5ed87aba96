#include "Platform/HeifCodedSizeCheck.h"

#include "Platform/ByteReader.h"
#include "Platform/HeifContainer.h"
#include "Platform/HevcConfiguration.h"
#include "Platform/HevcSequenceParameterSet.h"
#include "Platform/IsoBoxReader.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>

namespace Tessary::HeifCodedSizeCheck {

namespace {

constexpr quint32 fourcc(const char (&code)[5])
{
    return IsoBoxReader::fourcc(code);
}

// HEVC's largest coding tree block: a stream pads its picture to whole blocks at most this large.
constexpr qint64 s_largestCodingBlock = 64;
// Derived images of derived images: a grid of identity images of grids is already far-fetched.
constexpr int s_deepestDerivation = 8;
// Every field up to the conformance window lies within the first bytes of a parameter set, even
// with an emulation-prevention byte after every second byte.
constexpr qsizetype s_parameterSetPrefix = 4096;

struct Size
{
    qint64 width = 0;
    qint64 height = 0;

    bool operator==(const Size &) const = default;
};

qint64 roundedUp(qint64 value, qint64 multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

Size transposed(Size size)
{
    return Size{size.height, size.width};
}

bool within(Size inner, Size outer)
{
    return inner.width <= outer.width && inner.height <= outer.height;
}

bool isAlphaType(QByteArrayView type)
{
    return type == "urn:mpeg:hevc:2015:auxid:1" || type == "urn:mpeg:avc:2015:auxid:1"
        || type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
}

// An item's data, its extents one after another, read as the decoder reads them without joining
// them: a length field or a NAL unit may run from one extent into the next.
class ExtentChain
{
public:
    explicit ExtentChain(const QList<QByteArrayView> &extents)
        : m_extents(extents)
    {
        for (const QByteArrayView extent : extents)
            m_remaining += extent.size();
    }

    qint64 remaining() const { return m_remaining; }

    // The next `size` bytes as a big-endian number; nullopt when fewer are left.
    std::optional<quint64> number(int size)
    {
        if (m_remaining < size)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(take());
        return value;
    }

    // Up to `count` of the next bytes, copied, without moving on.
    QByteArray peek(qint64 count) const
    {
        QByteArray bytes;
        qsizetype extent = m_extent;
        qsizetype offset = m_offset;
        while (bytes.size() < count && extent < m_extents.size()) {
            const QByteArrayView part = m_extents.at(extent).sliced(offset);
            bytes.append(part.first(qMin<qint64>(part.size(), count - bytes.size())));
            ++extent;
            offset = 0;
        }
        return bytes;
    }

    void skip(qint64 count)
    {
        count = qMin(count, m_remaining);
        m_remaining -= count;
        while (count > 0) {
            const qint64 left = m_extents.at(m_extent).size() - m_offset;
            if (count < left) {
                m_offset += count;
                return;
            }
            count -= left;
            ++m_extent;
            m_offset = 0;
        }
    }

private:
    char take()
    {
        while (m_offset >= m_extents.at(m_extent).size()) {
            ++m_extent;
            m_offset = 0;
        }
        --m_remaining;
        return m_extents.at(m_extent)[m_offset++];
    }

    const QList<QByteArrayView> &m_extents;
    qsizetype m_extent = 0;
    qsizetype m_offset = 0;
    qint64 m_remaining = 0;
};

class Checker
{
public:
    Checker(const HeifContainer &container, qint64 fileSize, Limits limits)
        : m_container(container)
        , m_limits(limits)
        , m_dataBudget(2 * fileSize)
    { }

    Outcome image(quint32 id, int depth)
    {
        if (m_checked.contains(id))
            return Outcome::fits;
        if (depth > s_deepestDerivation || m_open.contains(id))
            return Outcome::unreadable; // a cycle, or nesting beyond any real file
        const HeifContainer::Item *item = m_container.item(id);
        const std::optional<Size> size = declaredSize(id);
        if (!item || !size || size->width < 1 || size->height < 1)
            return Outcome::unreadable;
        qint64 area = 0;
        if (size->width > m_limits.maximumSide || size->height > m_limits.maximumSide
            || __builtin_mul_overflow(size->width, size->height, &area) || area > m_limits.maximumArea)
            return Outcome::beyondLimits;

        // libheif 1.15 writes the size of an image turned by a quarter as shown, not as coded: for
        // such an image the declared size holds either way round.
        const Declared declared{*size, quarterTurned(id)};
        m_open.insert(id);
        Outcome outcome = Outcome::unsupportedCoding;
        if (item->type == fourcc("hvc1"))
            outcome = hevcImage(id, declared);
        else if (item->type == fourcc("grid"))
            outcome = grid(id, declared, depth);
        else if (item->type == fourcc("iden"))
            outcome = identity(id, declared, depth);
        else if (item->type == fourcc("iovl"))
            outcome = overlay(id, declared, depth);
        // The decoder decodes an image's alpha with it.
        for (const quint32 alpha : m_container.referrersTo(id, fourcc("auxl"))) {
            if (outcome == Outcome::fits && isAlpha(alpha))
                outcome = image(alpha, depth + 1);
        }
        m_open.remove(id);
        if (outcome == Outcome::fits)
            m_checked.insert(id);
        return outcome;
    }

private:
    struct Declared
    {
        Size size;
        bool eitherWayRound = false;

        bool holds(Size inner) const
        {
            return within(inner, size) || (eitherWayRound && within(inner, transposed(size)));
        }
    };

    // Whether an 'irot' turns the item by 90° or 270°.
    bool quarterTurned(quint32 id) const
    {
        for (const HeifContainer::Property &property : m_container.properties(id)) {
            if (property.type == fourcc("irot") && !property.payload.isEmpty() && (property.payload[0] & 1))
                return true;
        }
        return false;
    }

    // The one 'ispe' of the item; nullopt for none, two, or a short one.
    std::optional<Size> declaredSize(quint32 id) const
    {
        std::optional<Size> size;
        for (const HeifContainer::Property &property : m_container.properties(id)) {
            if (property.type != fourcc("ispe"))
                continue;
            if (size)
                return std::nullopt;
            ByteReader reader(property.payload);
            reader.u32(); // version and flags
            const quint32 width = reader.u32();
            const quint32 height = reader.u32();
            if (reader.failed())
                return std::nullopt;
            size = Size{width, height};
        }
        return size;
    }

    // An auxiliary image is decoded with its master when it is alpha; when its type cannot be
    // read it is checked as if it were.
    bool isAlpha(quint32 id) const
    {
        std::optional<QByteArrayView> type;
        for (const HeifContainer::Property &property : m_container.properties(id)) {
            if (property.type != fourcc("auxC"))
                continue;
            if (type)
                return true;
            ByteReader reader(property.payload);
            reader.u32(); // version and flags
            type = reader.nulTerminated();
            if (reader.failed())
                return true;
        }
        return !type || isAlphaType(*type);
    }

    // The first bytes of the item's data, joined; nullopt when it has no readable location.
    std::optional<QByteArray> dataHead(quint32 id, qint64 count) const
    {
        const std::optional<QList<QByteArrayView>> extents = m_container.data(id);
        if (!extents)
            return std::nullopt;
        return ExtentChain(*extents).peek(count);
    }

    Outcome hevcImage(quint32 id, Declared declared)
    {
        std::optional<HevcConfiguration> configuration;
        for (const HeifContainer::Property &property : m_container.properties(id)) {
            if (property.type != fourcc("hvcC"))
                continue;
            if (configuration)
                return Outcome::unreadable;
            configuration = HevcConfiguration::parse(property.payload);
            if (!configuration)
                return Outcome::unreadable;
        }
        if (!configuration)
            return Outcome::unreadable;

        // The decoder is handed the configuration's NAL units, then the item's data.
        bool anyParameterSet = false;
        for (const QByteArrayView unit : std::as_const(configuration->nalUnits)) {
            if (!HevcSequenceParameterSet::isSequenceParameterSet(unit))
                continue;
            anyParameterSet = true;
            if (const Outcome outcome = parameterSet(unit, declared); outcome != Outcome::fits)
                return outcome;
        }
        const std::optional<QList<QByteArrayView>> data = m_container.data(id);
        if (!data)
            return Outcome::unreadable;
        // libheif splits the data at 4-byte lengths whatever the configuration declares; a
        // parameter set found by either reading counts.
        Outcome outcome = dataParameterSets(*data, 4, declared, anyParameterSet);
        if (outcome == Outcome::fits && configuration->lengthSize != 4)
            outcome = dataParameterSets(*data, configuration->lengthSize, declared, anyParameterSet);
        if (outcome == Outcome::fits && !anyParameterSet)
            return Outcome::unreadable;
        return outcome;
    }

    Outcome dataParameterSets(const QList<QByteArrayView> &data, int lengthSize, Declared declared,
                              bool &anyParameterSet)
    {
        ExtentChain chain(data);
        // Honest files hold each byte of image data once; extents that repeat the file over and
        // over would only make this walk long.
        if (chain.remaining() > m_dataBudget)
            return Outcome::unreadable;
        m_dataBudget -= chain.remaining();
        while (const std::optional<quint64> length = chain.number(lengthSize)) {
            if (*length > quint64(chain.remaining()))
                break; // the decoder is handed nothing from here on
            if (*length > 0 && HevcSequenceParameterSet::isSequenceParameterSet(chain.peek(1))) {
                anyParameterSet = true;
                const QByteArray unit = chain.peek(qMin<qint64>(qint64(*length), s_parameterSetPrefix));
                if (const Outcome outcome = parameterSet(unit, declared); outcome != Outcome::fits)
                    return outcome;
            }
            chain.skip(qint64(*length));
        }
        return Outcome::fits;
    }

    static Outcome parameterSet(QByteArrayView unit, Declared declared)
    {
        const std::optional<HevcSequenceParameterSet> sps = HevcSequenceParameterSet::parse(unit);
        if (!sps || sps->croppedWidth() < 1 || sps->croppedHeight() < 1)
            return Outcome::unreadable;
        const Size cropped{sps->croppedWidth(), sps->croppedHeight()};
        const Size coded{sps->codedWidth, sps->codedHeight};
        const auto holds = [&](Size size) {
            return within(cropped, size)
                && within(coded,
                          {roundedUp(size.width, s_largestCodingBlock), roundedUp(size.height, s_largestCodingBlock)});
        };
        if (holds(declared.size) || (declared.eitherWayRound && holds(transposed(declared.size))))
            return Outcome::fits;
        return Outcome::largerThanDeclared;
    }

    // The one 'dimg' reference box of a derived image; nullopt for none or several.
    std::optional<QList<quint32>> inputs(quint32 id) const
    {
        const QList<HeifContainer::Reference> references = m_container.referencesFrom(id, fourcc("dimg"));
        if (references.size() != 1)
            return std::nullopt;
        return references.first().to;
    }

    Outcome grid(quint32 id, Declared declared, int depth)
    {
        const std::optional<QByteArray> head = dataHead(id, 12);
        if (!head)
            return Outcome::unreadable;
        ByteReader reader(*head);
        reader.u8(); // version
        const int fieldSize = (reader.u8() & 1) ? 4 : 2;
        const qint64 rows = reader.u8() + 1;
        const qint64 columns = reader.u8() + 1;
        const Size output{qint64(reader.unsignedOfSize(fieldSize)), qint64(reader.unsignedOfSize(fieldSize))};
        if (reader.failed() || output.width < 1 || output.height < 1)
            return Outcome::unreadable;
        if (!declared.holds(output))
            return Outcome::largerThanDeclared;

        const std::optional<QList<quint32>> tiles = inputs(id);
        if (!tiles || tiles->size() != rows * columns)
            return Outcome::unreadable;
        const std::optional<Size> tile = declaredSize(tiles->first());
        if (!tile)
            return Outcome::unreadable;
        for (const quint32 other : *tiles) {
            if (declaredSize(other) != tile)
                return Outcome::unreadable;
        }
        if (columns * tile->width < output.width || rows * tile->height < output.height)
            return Outcome::unreadable;
        if ((columns - 1) * tile->width >= output.width || (rows - 1) * tile->height >= output.height)
            return Outcome::largerThanDeclared;
        for (const quint32 other : *tiles) {
            if (const Outcome outcome = image(other, depth + 1); outcome != Outcome::fits)
                return outcome;
        }
        return Outcome::fits;
    }

    Outcome identity(quint32 id, Declared declared, int depth)
    {
        const std::optional<QList<quint32>> input = inputs(id);
        if (!input || input->size() != 1)
            return Outcome::unreadable;
        const std::optional<Size> size = declaredSize(input->first());
        if (!size)
            return Outcome::unreadable;
        if (!declared.holds(*size))
            return Outcome::largerThanDeclared;
        return image(input->first(), depth + 1);
    }

    Outcome overlay(quint32 id, Declared declared, int depth)
    {
        const std::optional<QByteArray> head = dataHead(id, 18);
        if (!head)
            return Outcome::unreadable;
        ByteReader reader(*head);
        const quint8 version = reader.u8();
        const int fieldSize = (reader.u8() & 1) ? 4 : 2;
        reader.skip(4 * 2); // the canvas fill colour
        const Size canvas{qint64(reader.unsignedOfSize(fieldSize)), qint64(reader.unsignedOfSize(fieldSize))};
        if (reader.failed() || version != 0 || canvas.width < 1 || canvas.height < 1)
            return Outcome::unreadable;
        if (!declared.holds(canvas))
            return Outcome::largerThanDeclared;
        const std::optional<QList<quint32>> layers = inputs(id);
        if (!layers || layers->isEmpty())
            return Outcome::unreadable;
        for (const quint32 layer : *layers) {
            if (const Outcome outcome = image(layer, depth + 1); outcome != Outcome::fits)
                return outcome;
        }
        return Outcome::fits;
    }

    const HeifContainer &m_container;
    Limits m_limits;
    qint64 m_dataBudget = 0;
    QSet<quint32> m_open; // images being checked, to catch references in a cycle
    QSet<quint32> m_checked;
};

} // namespace

Outcome check(QByteArrayView file, Limits limits)
{
    const std::optional<HeifContainer> container = HeifContainer::read(file);
    if (!container)
        return Outcome::unreadable;
    return Checker(*container, file.size(), limits).image(container->primaryItem(), 0);
}

} // namespace Tessary::HeifCodedSizeCheck
