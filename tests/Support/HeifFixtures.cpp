/*
 * Builds HEIF test files byte by byte and edits the HEVC streams inside them. BitReader and
 * BitWriter carry a sequence parameter set into SpsFields and back, so a test can change single
 * fields of a stream that encodeHevc took out of a real encoded image. The box functions wrap
 * payloads, and HeifFileBuilder gathers items, properties and references, which build() lays out
 * as 'ftyp', 'meta' and 'mdat'. An item must be added before anything is attached to it, as the id
 * addItem returns is used unchecked as a position in the item list.
 */
#include "Support/HeifFixtures.h"

#include "Support/ImageFixtures.h"

namespace Tessary::Test {

namespace {

// Big-endian, as all numbers in ISO boxes are. Higher bits are dropped silently: 0x12345 is
// written as 23 45.
void put16(QByteArray &bytes, quint32 value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, value >> 16);
    put16(bytes, value & 0xFFFF);
}

void put64(QByteArray &bytes, quint64 value)
{
    put32(bytes, quint32(value >> 32));
    put32(bytes, quint32(value & 0xFFFFFFFF));
}

// The quint8 casts keep bytes above 0x7F from being sign-extended where char is signed. The caller
// must make sure that both bytes exist.
quint32 get16(const QByteArray &bytes, qsizetype offset)
{
    return (quint32(quint8(bytes.at(offset))) << 8) | quint8(bytes.at(offset + 1));
}

quint32 get32(const QByteArray &bytes, qsizetype offset)
{
    return (get16(bytes, offset) << 16) | get16(bytes, offset + 2);
}

// The type is the six bits below the top bit of the first header byte: 0x42 >> 1 is 33, a sequence
// parameter set. An empty unit gives -1, which matches no type.
int nalType(const QByteArray &unit)
{
    return unit.isEmpty() ? -1 : (quint8(unit.at(0)) >> 1) & 0x3F;
}

// Collects a payload bit by bit, highest bit first. unit() adds the trailing bits to the same
// list, so it has to be the last call and made only once.
class BitWriter
{
public:
    void bits(quint64 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.append(((value >> i) & 1) != 0);
    }
    void bits(const QList<bool> &bits) { m_bits.append(bits); }
    // Exp-Golomb code: value + 1 in binary, preceded by one zero fewer than it has digits. For 4
    // that is 5, or 101, so length is 2 and 00101 is written. The sum is 64 bits wide so that the
    // largest value does not wrap to 0.
    void unsignedCode(quint32 value)
    {
        const quint64 coded = quint64(value) + 1;
        int length = 0;
        while ((coded >> length) > 1)
            ++length;
        bits(0, length);
        bits(coded, length + 1);
    }
    // rbsp_trailing_bits, then the bytes with emulation prevention after the two header bytes.
    QByteArray unit(const QByteArray &header)
    {
        // The 1 bit is written even when the payload already ends on a byte boundary, since a
        // reader finds the payload's end by it.
        bits(1, 1);
        while (m_bits.size() % 8 != 0)
            m_bits.append(false);
        QByteArray unit = header;
        int zeros = 0;
        for (qsizetype i = 0; i < m_bits.size(); i += 8) {
            quint8 byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = quint8((byte << 1) | (m_bits.at(i + b) ? 1 : 0));
            // Two zero bytes followed by 0 to 3 could be taken for a start code, so 00 00 01
            // becomes 00 00 03 01. The count restarts after the inserted byte, and the byte
            // appended next counts again if it is zero.
            if (zeros >= 2 && byte <= 3) {
                unit.append(char(3));
                zeros = 0;
            }
            unit.append(char(byte));
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return unit;
    }

private:
    QList<bool> m_bits;
};

// The counterpart of BitWriter. It does not report a payload that is too short: bits past the end
// read as 0.
class BitReader
{
public:
    // The payload of `unit` after its header, emulation-prevention bytes removed.
    explicit BitReader(const QByteArray &unit)
    {
        int zeros = 0;
        // Starts behind the two header bytes; a unit of two bytes or fewer leaves no bits to read.
        for (qsizetype i = 2; i < unit.size(); ++i) {
            const quint8 byte = quint8(unit.at(i));
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            for (int b = 7; b >= 0; --b)
                m_bits.append(((byte >> b) & 1) != 0);
        }
    }
    // A count above 32 is allowed for skipping: the position moves over all the bits present, but
    // the value keeps only the last 32.
    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | (m_position < m_bits.size() && m_bits.at(m_position++) ? 1 : 0);
        return value;
    }
    // Returns fewer bits when the payload ends early, though the position still moves by the full
    // count.
    QList<bool> take(qsizetype count)
    {
        const QList<bool> taken = m_bits.mid(m_position, count);
        m_position += count;
        return taken;
    }
    // Undoes BitWriter::unsignedCode: 00101 has two leading zeros, so the result is 4 - 1 plus the
    // next two bits, 01, which makes 4. The limit of 32 ends the loop when the payload has run out
    // and only zeros come back.
    quint32 unsignedCode()
    {
        int zeros = 0;
        while (bits(1) == 0 && zeros < 32)
            ++zeros;
        return quint32((quint64(1) << zeros) - 1 + bits(zeros));
    }
    qsizetype position() const { return m_position; }
    // What is left before the trailing bits: up to the last 1 bit.
    QList<bool> restBeforeTrailingBits() const
    {
        // With 01101000 left, the last 1 is the stop bit and 0110 is returned. Leaving it out
        // matters because BitWriter::unit() adds a new one.
        qsizetype end = m_bits.size();
        while (end > m_position && !m_bits.at(end - 1))
            --end;
        return m_bits.mid(m_position, qMax<qsizetype>(0, end - 1 - m_position));
    }

private:
    QList<bool> m_bits;
    qsizetype m_position = 0;
};

// Makes the profile, tier and level part for SpsFields that bring none. The general part is 88
// bits of profile and 8 of level, the 96 bits sequenceParameterSetFields skips in one go.
QList<bool> mainProfileTierLevel(const SpsFields &fields)
{
    QList<bool> bits;
    auto put = [&](quint64 value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.append(((value >> i) & 1) != 0);
    };
    auto putProfile = [&] {
        put(0, 2); // profile space
        put(0, 1); // tier
        put(1, 5); // Main
        put(0x60000000, 32); // compatible with Main (and Main 10)
        put(0b1001, 4); // progressive, frame only
        put(0, 44);
    };
    putProfile();
    // The level is stored as thirty times its number: 3 x 30 = 90.
    put(90, 8); // level 3
    for (quint32 i = 0; i < fields.maxSubLayersMinus1; ++i) {
        put(fields.subLayerProfiles ? 1 : 0, 1);
        put(fields.subLayerLevels ? 1 : 0, 1);
    }
    // When there are sub-layers, their flag pairs are filled up to eight pairs. With
    // maxSubLayersMinus1 at 2, two pairs and 2 x (8 - 2) = 12 zero bits make 16.
    if (fields.maxSubLayersMinus1 > 0)
        put(0, int(2 * (8 - fields.maxSubLayersMinus1)));
    for (quint32 i = 0; i < fields.maxSubLayersMinus1; ++i) {
        // Patterns that read as other numbers if a parser skips too few or too many bits.
        if (fields.subLayerProfiles) {
            put(0xA5A5A5A5A5A5A5A5ull, 64);
            put(0xA5A5A5, 24);
        }
        if (fields.subLayerLevels)
            put(0x5A, 8);
    }
    return bits;
}

} // namespace

// The size counts its own four bytes and the four of the type, so an empty payload gives 8. The
// array parameter makes the compiler refuse a type literal that is not four characters long.
QByteArray isoBox(const char (&type)[5], const QByteArray &payload)
{
    QByteArray box;
    put32(box, quint32(8 + payload.size()));
    box.append(type, 4);
    return box + payload;
}

// Version and flags share one 32-bit number, version in the top byte, and count as payload: the
// box is 12 bytes longer than what is passed in.
QByteArray isoFullBox(const char (&type)[5], quint8 version, quint32 flags, const QByteArray &payload)
{
    QByteArray header;
    put32(header, (quint32(version) << 24) | (flags & 0xFFFFFF));
    return isoBox(type, header + payload);
}

// The order of the writes is the syntax itself and has to match the reads in
// sequenceParameterSetFields. A profileTierLevel that is passed in must fit maxSubLayersMinus1,
// which decides how many bits a parser expects there.
QByteArray sequenceParameterSet(const SpsFields &fields)
{
    BitWriter writer;
    writer.bits(fields.videoParameterSetId, 4);
    writer.bits(fields.maxSubLayersMinus1, 3);
    writer.bits(fields.temporalIdNesting ? 1 : 0, 1);
    writer.bits(fields.profileTierLevel.isEmpty() ? mainProfileTierLevel(fields) : fields.profileTierLevel);
    writer.unsignedCode(fields.parameterSetId);
    writer.unsignedCode(fields.chromaFormat);
    // This bit exists only for chroma format 3; written for another format, it would shift every
    // field after it.
    if (fields.chromaFormat == 3)
        writer.bits(fields.separateColourPlanes ? 1 : 0, 1);
    writer.unsignedCode(fields.width);
    writer.unsignedCode(fields.height);
    writer.bits(fields.conformanceWindow ? 1 : 0, 1);
    if (fields.conformanceWindow) {
        writer.unsignedCode(fields.windowLeft);
        writer.unsignedCode(fields.windowRight);
        writer.unsignedCode(fields.windowTop);
        writer.unsignedCode(fields.windowBottom);
    }
    writer.bits(fields.rest);
    return writer.unit(QByteArray("\x42\x01", 2)); // type 33, layer 0, temporal id 0
}

// Parses only as far as the conformance window and keeps what follows as raw bits, so that a
// changed width or height can be written back with the remainder intact.
SpsFields sequenceParameterSetFields(const QByteArray &unit)
{
    BitReader reader(unit);
    SpsFields fields;
    fields.videoParameterSetId = reader.bits(4);
    fields.maxSubLayersMinus1 = reader.bits(3);
    fields.temporalIdNesting = reader.bits(1) != 0;
    const qsizetype profileStart = reader.position();
    reader.bits(96);
    QList<bool> profilePresent;
    QList<bool> levelPresent;
    for (quint32 i = 0; i < fields.maxSubLayersMinus1; ++i) {
        profilePresent.append(reader.bits(1) != 0);
        levelPresent.append(reader.bits(1) != 0);
    }
    if (fields.maxSubLayersMinus1 > 0)
        reader.bits(int(2 * (8 - fields.maxSubLayersMinus1)));
    for (quint32 i = 0; i < fields.maxSubLayersMinus1; ++i) {
        reader.take(profilePresent.at(i) ? 88 : 0);
        reader.take(levelPresent.at(i) ? 8 : 0);
    }
    const qsizetype profileLength = reader.position() - profileStart;
    // The first reader only measured the profile part. This one starts over, skips the 4 + 3 + 1
    // bits before it and copies that stretch unchanged.
    BitReader again(unit);
    again.bits(8);
    fields.profileTierLevel = again.take(profileLength);
    fields.parameterSetId = reader.unsignedCode();
    fields.chromaFormat = reader.unsignedCode();
    if (fields.chromaFormat == 3)
        fields.separateColourPlanes = reader.bits(1) != 0;
    fields.width = reader.unsignedCode();
    fields.height = reader.unsignedCode();
    fields.conformanceWindow = reader.bits(1) != 0;
    if (fields.conformanceWindow) {
        fields.windowLeft = reader.unsignedCode();
        fields.windowRight = reader.unsignedCode();
        fields.windowTop = reader.unsignedCode();
        fields.windowBottom = reader.unsignedCode();
    }
    fields.rest = reader.restBeforeTrailingBits();
    return fields;
}

QByteArray EncodedHevc::sequenceParameterSet() const
{
    for (const QByteArray &unit : configuration) {
        if (nalType(unit) == 33)
            return unit;
    }
    return {};
}

// Works on a copy and replaces each unit of type 33; without one, the copy equals the original.
// The coded picture data is not touched.
EncodedHevc EncodedHevc::withSequenceParameterSet(const QByteArray &unit) const
{
    EncodedHevc replaced = *this;
    for (QByteArray &existing : replaced.configuration) {
        if (nalType(existing) == 33)
            existing = unit;
    }
    return replaced;
}

EncodedHevc encodeHevc(const QImage &image, const char *preset)
{
    // libheif writes one image item of this size, its configuration in the only 'hvcC' box and
    // its data as the whole of 'mdat'.
    FixtureOptions options;
    options.heicPreset = preset;
    const QByteArray file = encodeHeic(image, options);
    EncodedHevc stream;
    const qsizetype hvcC = file.indexOf("hvcC");
    const qsizetype mdat = file.indexOf("mdat");
    // The size field precedes the type, so a position under 4 cannot be a box; -1 for not found is
    // caught too. The caller then gets an empty stream.
    if (hvcC < 4 || mdat < 4 || file.indexOf("hvcC", hvcC + 1) >= 0)
        return stream;
    // Past the four type characters and 22 bytes of fixed fields stands the number of arrays.
    qsizetype offset = hvcC + 4 + 22;
    const int arrays = quint8(file.at(offset++));
    for (int a = 0; a < arrays; ++a) {
        // An array opens with a type byte and a 16-bit count, hence the step of 3; each unit then
        // has a 16-bit length in front.
        const quint32 count = get16(file, offset + 1);
        offset += 3;
        for (quint32 n = 0; n < count; ++n) {
            const quint32 length = get16(file, offset);
            stream.configuration.append(file.mid(offset + 2, length));
            offset += 2 + length;
        }
    }
    // The box size stands just before the type and includes 8 header bytes, which are taken off.
    stream.data = file.mid(mdat + 4, get32(file, mdat - 4) - 8);
    return stream;
}

// Changes only the size the parameter set declares. The picture data still codes the original
// size, and the conformance window stays as it was.
EncodedHevc codingPictureOf(const EncodedHevc &stream, quint32 width, quint32 height)
{
    SpsFields fields = sequenceParameterSetFields(stream.sequenceParameterSet());
    fields.width = width;
    fields.height = height;
    return stream.withSequenceParameterSet(sequenceParameterSet(fields));
}

QByteArray ispeBox(quint32 width, quint32 height)
{
    QByteArray payload;
    put32(payload, width);
    put32(payload, height);
    return isoFullBox("ispe", 0, 0, payload);
}

// Puts each unit into an array of its own. An arrayType of 0 or more is written for every array
// whatever the units are; a negative one takes the type from each unit.
QByteArray hvcCBox(const QList<QByteArray> &nalUnits, int lengthSize, int arrayType)
{
    // Main profile, level 3, 4:2:0, 8 bits.
    QByteArray payload("\x01\x01\x60\x00\x00\x00\x90\x00\x00\x00\x00\x00\x5a\xf0\x00\xfc\xfd\xf8\xf8\x00\x00", 21);
    // The low two bits hold the length size minus one: 4 gives 0x0C | 3 = 0x0F. This is byte 22,
    // so the array count follows where encodeHevc looks for it.
    payload.append(char(0x0C | ((lengthSize - 1) & 3)));
    payload.append(char(nalUnits.size()));
    for (const QByteArray &unit : nalUnits) {
        payload.append(char(arrayType >= 0 ? arrayType : nalType(unit)));
        put16(payload, 1);
        put16(payload, quint32(unit.size()));
        payload.append(unit);
    }
    return isoBox("hvcC", payload);
}

QByteArray auxCBox(const QByteArray &type)
{
    return isoFullBox("auxC", 0, 0, type + '\0');
}

// Rows and columns are stored less one, so a byte covers 1 to 256. One side above 65535 switches
// both to 32 bits, and the flag byte tells the reader so.
QByteArray gridData(int rows, int columns, quint32 width, quint32 height)
{
    const bool wide = width > 0xFFFF || height > 0xFFFF;
    QByteArray data;
    data.append(char(0));
    data.append(char(wide ? 1 : 0));
    data.append(char(rows - 1));
    data.append(char(columns - 1));
    if (wide) {
        put32(data, width);
        put32(data, height);
    } else {
        put16(data, width);
        put16(data, height);
    }
    return data;
}

// Every layer gets the offset 0, 0. The number of layers is not stored: a reader takes it from the
// item's 'dimg' references, which should therefore agree with it.
QByteArray overlayData(quint32 width, quint32 height, int layers)
{
    QByteArray data;
    data.append(char(0));
    data.append(char(1)); // 32-bit fields
    for (int i = 0; i < 4; ++i)
        put16(data, 0xFFFF);
    put32(data, width);
    put32(data, height);
    for (int i = 0; i < layers; ++i) {
        put32(data, 0);
        put32(data, 0);
    }
    return data;
}

// lengthSize has to match the one given to hvcCBox. A unit of 300 bytes gets 01 2C with two bytes,
// but with one byte only 2C, its length cut to 44.
QByteArray lengthPrefixed(const QList<QByteArray> &nalUnits, int lengthSize)
{
    QByteArray data;
    for (const QByteArray &unit : nalUnits) {
        for (int i = lengthSize - 1; i >= 0; --i)
            data.append(char((quint64(unit.size()) >> (8 * i)) & 0xFF));
        data.append(unit);
    }
    return data;
}

// Ids count from 1 in the order of adding, so item n sits at index n - 1, which the other methods
// rely on.
quint32 HeifFileBuilder::addItem(const char (&type)[5], const QByteArray &data)
{
    Item item;
    item.id = quint32(m_items.size() + 1);
    item.type = QByteArray(type, 4);
    item.data = data;
    m_items.append(item);
    return item.id;
}

void HeifFileBuilder::addProperty(quint32 item, const QByteArray &box)
{
    m_properties.append(box);
    associate(item, int(m_properties.size()));
}

// Property indices count from 1 in the order of addProperty calls. Several items may share one
// property this way.
void HeifFileBuilder::associate(quint32 item, int index)
{
    m_items[item - 1].properties.append(index);
}

void HeifFileBuilder::addReference(const char (&type)[5], quint32 from, const QList<quint32> &to)
{
    m_references.append(Reference{QByteArray(type, 4), from, to});
}

void HeifFileBuilder::putInIdat(quint32 item)
{
    m_items[item - 1].inIdat = true;
}

void HeifFileBuilder::splitData(quint32 item, qsizetype offset)
{
    m_items[item - 1].splitAt = offset;
}

// Replaces the location meta() would work out. The extents are written as given, and the item's
// own data then goes into neither 'mdat' nor 'idat'.
void HeifFileBuilder::setLocation(quint32 item, const QList<Extent> &extents, quint16 dataReference, int method)
{
    Item &located = m_items[item - 1];
    located.located = true;
    located.extents = extents;
    located.dataReference = dataReference;
    located.method = method;
}

// mdatStart is the file offset of the first payload byte of 'mdat'. It changes only numbers of
// fixed width, so the length of the result does not depend on it.
QByteArray HeifFileBuilder::meta(qint64 mdatStart) const
{
    QByteArray handler;
    put32(handler, 0);
    handler.append("pict");
    handler.append(QByteArray(12, '\0'));
    handler.append('\0');

    QByteArray primary;
    put16(primary, m_primary);

    QByteArray entries;
    put16(entries, quint32(m_items.size()));
    for (const Item &item : m_items) {
        QByteArray entry;
        put16(entry, item.id);
        put16(entry, 0);
        entry.append(item.type);
        entry.append('\0');
        entries.append(isoFullBox("infe", 2, 0, entry));
    }

    QByteArray locations;
    QByteArray idat;
    locations.append(char(0x88)); // 8-byte offsets and lengths
    locations.append(char(0x00)); // no base offset, no index
    QByteArray located;
    int count = 0;
    qint64 mdatOffset = mdatStart;
    for (const Item &item : m_items) {
        QList<Extent> extents = item.extents;
        int method = item.method;
        if (!item.located) {
            // An item without data or a set location gets no entry, so entries are counted here
            // instead of taking the number of items.
            if (item.data.isEmpty())
                continue;
            // Offsets into 'idat' count from the start of its payload (method 1), those into
            // 'mdat' from the start of the file (method 0).
            const qint64 start = item.inIdat ? idat.size() : mdatOffset;
            method = item.inIdat ? 1 : 0;
            // A split item gets two adjoining extents: 300 bytes at 500, split at 100, give 100
            // bytes at 500 and 200 at 600.
            if (item.splitAt >= 0) {
                extents = {{quint64(start), quint64(item.splitAt)},
                           {quint64(start + item.splitAt), quint64(item.data.size() - item.splitAt)}};
            } else {
                extents = {{quint64(start), quint64(item.data.size())}};
            }
            // The running offset must follow the item order in which build() joins the data, or
            // later items would point at the wrong bytes.
            if (item.inIdat)
                idat.append(item.data);
            else
                mdatOffset += item.data.size();
        }
        ++count;
        put16(located, item.id);
        put16(located, quint32(method));
        put16(located, item.dataReference);
        put16(located, quint32(extents.size()));
        for (const Extent &extent : extents) {
            put64(located, extent.offset);
            put64(located, extent.length);
        }
    }
    put16(locations, quint32(count));
    locations.append(located);

    QByteArray properties;
    for (const QByteArray &box : m_properties)
        properties.append(box);
    QByteArray associations;
    put32(associations, quint32(m_items.size()));
    for (const Item &item : m_items) {
        put16(associations, item.id);
        associations.append(char(item.properties.size()));
        // Flag 1 of 'ipma' makes each index 16 bits wide with the top bit marking an essential
        // property; indices below 32768 leave it clear.
        for (const int index : item.properties)
            put16(associations, quint32(index));
    }

    QByteArray references;
    for (const Reference &reference : m_references) {
        QByteArray payload;
        put16(payload, reference.from);
        put16(payload, quint32(reference.to.size()));
        for (const quint32 to : reference.to)
            put16(payload, to);
        // isoBox takes its type as a character array, so the box is made as 'dimg' and the four
        // bytes after the size are then overwritten with the stored type.
        references.append(isoBox("dimg", payload).replace(4, 4, reference.type));
    }

    QByteArray children = isoFullBox("hdlr", 0, 0, handler) + isoFullBox("pitm", 0, 0, primary)
        + isoFullBox("iinf", 0, 0, entries) + isoFullBox("iloc", 1, 0, locations)
        + isoBox("iprp", isoBox("ipco", properties) + isoFullBox("ipma", 0, 1, associations));
    if (!m_references.isEmpty())
        children.append(isoFullBox("iref", 0, 0, references));
    if (!idat.isEmpty())
        children.append(isoBox("idat", idat));
    return isoFullBox("meta", 0, 0, children);
}

QByteArray HeifFileBuilder::build() const
{
    QByteArray brands("heic");
    put32(brands, 0);
    brands.append("mif1heic");
    const QByteArray fileType = isoBox("ftyp", brands);
    QByteArray media;
    for (const Item &item : m_items) {
        if (!item.located && !item.inIdat)
            media.append(item.data);
    }
    // The offsets into 'mdat' take as many bytes whatever their values.
    const qint64 mdatStart = fileType.size() + meta(0).size() + 8;
    return fileType + meta(mdatStart) + isoBox("mdat", media);
}

// The size given here goes into 'ispe' alone and may differ from the one in the stream's parameter
// set.
quint32 addHevcStream(HeifFileBuilder &file, const EncodedHevc &stream, quint32 width, quint32 height)
{
    const quint32 id = file.addItem("hvc1", stream.data);
    file.addProperty(id, hvcCBox(stream.configuration));
    file.addProperty(id, ispeBox(width, height));
    return id;
}

} // namespace Tessary::Test
