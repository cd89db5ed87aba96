/*
 * Parses the item structure of a HEIF file into lookup tables, then answers queries about items
 * from those tables. read() finds the one top-level 'meta' box and readMeta() hands its child
 * boxes to a reader each; a false from any of them travels back up and turns the whole result into
 * nullopt. The tables are filled independently of each other, so an ID in one need not exist in
 * another, and the const queries must cope with unknown IDs. The byte views handed out by data()
 * own nothing, so the bytes they point into must outlive them.
 */
#include "Platform/HeifContainer.h"

#include "Platform/ByteReader.h"
#include "Platform/IsoBoxReader.h"

#include <QSet>

namespace Tessary {

namespace {

constexpr quint32 fourcc(const char (&code)[5])
{
    return IsoBoxReader::fourcc(code);
}

struct FullBoxHeader
{
    quint8 version = 0;
    quint32 flags = 0;
};

// Splits one 32-bit word: the top byte is the version, the low 24 bits the flags. 0x02000001 gives
// version 2 and flags 1. Callers test the reader for failure themselves.
FullBoxHeader readFullBoxHeader(ByteReader &reader)
{
    const quint32 word = reader.u32();
    return FullBoxHeader{quint8(word >> 24), word & 0xFFFFFF};
}

quint32 readItemId(ByteReader &reader, bool wide)
{
    return wide ? reader.u32() : reader.u16();
}

// Sizes come from 4-bit fields that could say anything from 0 to 15. Size 0 means the field is
// absent from the box.
bool isFieldSize(int size)
{
    return size == 0 || size == 4 || size == 8;
}

// The child boxes of a container box's payload; false when one is cut short or damaged.
template<typename Visit>
bool forEachChild(QByteArrayView payload, Visit visit)
{
    IsoBoxReader children(payload);
    while (const std::optional<IsoBoxReader::Box> child = children.next()) {
        // A false from the visitor ends the walk and becomes this function's result, which is how
        // a failure in a nested box reaches the outermost caller.
        if (child->truncated || !visit(*child))
            return false;
    }
    return children.endedCleanly();
}

} // namespace

std::optional<HeifContainer> HeifContainer::read(QByteArrayView file)
{
    HeifContainer container;
    container.m_file = file;
    // The decoder reads top-level boxes until one is cut short or the file ends: what lies past a
    // cut box is out of its reach as well as ours. A cut 'meta' box is not read partly.
    IsoBoxReader top(file);
    std::optional<IsoBoxReader::Box> meta;
    while (const std::optional<IsoBoxReader::Box> box = top.next()) {
        if (box->type == fourcc("meta")) {
            // With two 'meta' boxes it would be open which one counts, so a second is refused
            // rather than ignored.
            if (meta || box->truncated)
                return std::nullopt;
            meta = box;
        }
    }
    if (top.malformed() || !meta || !container.readMeta(meta->payload))
        return std::nullopt;
    return container;
}

bool HeifContainer::readMeta(QByteArrayView payload)
{
    ByteReader reader(payload);
    readFullBoxHeader(reader);
    if (reader.failed())
        return false;
    // Box types already met, so that a second box of a listed type is refused instead of
    // overwriting or mixing with the first. Types outside the list may repeat.
    QSet<quint32> seen;
    bool pictures = false;
    bool primary = false;
    const bool whole = forEachChild(reader.rest(), [&](const IsoBoxReader::Box &child) {
        const quint32 type = child.type;
        if (type == fourcc("hdlr") || type == fourcc("pitm") || type == fourcc("iinf") || type == fourcc("iloc")
            || type == fourcc("iprp") || type == fourcc("iref") || type == fourcc("idat")) {
            if (seen.contains(type))
                return false;
            seen.insert(type);
        }
        if (type == fourcc("hdlr")) {
            ByteReader fields(child.payload);
            readFullBoxHeader(fields);
            fields.u32(); // pre_defined
            // A handler other than 'pict' does not stop the walk; it makes the final result false.
            pictures = fields.fourcc() == fourcc("pict") && !fields.failed();
            return true;
        }
        if (type == fourcc("pitm")) {
            ByteReader fields(child.payload);
            const FullBoxHeader header = readFullBoxHeader(fields);
            m_primary = readItemId(fields, header.version != 0);
            primary = !fields.failed();
            return primary;
        }
        if (type == fourcc("idat")) {
            // Stays unset when there is no 'idat' box, which data() tells apart from an empty one.
            m_idat = child.payload;
            return true;
        }
        if (type == fourcc("iinf"))
            return readItemInfo(child.payload);
        if (type == fourcc("iloc"))
            return readLocations(child.payload);
        if (type == fourcc("iprp"))
            return readProperties(child.payload);
        if (type == fourcc("iref"))
            return readReferences(child.payload);
        return true; // of no bearing on what is decoded
    });
    // Only 'hdlr' and 'pitm' are mandatory here. Without 'iinf', 'iloc', 'iprp' or 'iref' the
    // matching queries simply find nothing, and the primary ID is not checked against the items.
    return whole && pictures && primary;
}

bool HeifContainer::readItemInfo(QByteArrayView payload)
{
    ByteReader reader(payload);
    const FullBoxHeader header = readFullBoxHeader(reader);
    // The entry count is 16 bits wide in version 0 and 32 bits after that. It is read only to
    // reach the entries behind it.
    if (header.version == 0)
        reader.u16();
    else
        reader.u32();
    if (reader.failed())
        return false;
    // Every entry is read, whatever the count says: an item the decoder might not list is checked
    // needlessly at worst.
    return forEachChild(reader.rest(), [&](const IsoBoxReader::Box &child) {
        if (child.type != fourcc("infe"))
            return true;
        ByteReader entry(child.payload);
        const FullBoxHeader entryHeader = readFullBoxHeader(entry);
        if (entryHeader.version > 3)
            return false;
        Item item;
        item.id = readItemId(entry, entryHeader.version == 3);
        entry.u16(); // item_protection_index
        // Entries before version 2 are kept without a type being read, so their type stays at its
        // default.
        if (entryHeader.version >= 2)
            item.type = entry.fourcc();
        if (entry.failed() || m_items.contains(item.id))
            return false;
        m_items.insert(item.id, item);
        return true;
    });
}

bool HeifContainer::readLocations(QByteArrayView payload)
{
    ByteReader reader(payload);
    const FullBoxHeader header = readFullBoxHeader(reader);
    if (header.version > 2)
        return false;
    // Each byte packs two field widths in bytes. 0x44 followed by 0x80 means 4-byte offsets,
    // 4-byte lengths, 8-byte base offsets and no extent index.
    const quint8 sizes = reader.u8();
    const quint8 moreSizes = reader.u8();
    const int offsetSize = sizes >> 4;
    const int lengthSize = sizes & 0xF;
    const int baseOffsetSize = moreSizes >> 4;
    const int indexSize = header.version >= 1 ? moreSizes & 0xF : 0;
    if (!isFieldSize(offsetSize) || !isFieldSize(lengthSize) || !isFieldSize(baseOffsetSize) || !isFieldSize(indexSize))
        return false;
    const quint32 count = header.version < 2 ? reader.u16() : reader.u32();
    // The count comes from the file and may be near 2^32; testing for failure on each round ends
    // the loop once the data runs out.
    for (quint32 i = 0; i < count && !reader.failed(); ++i) {
        const quint32 id = readItemId(reader, header.version == 2);
        Location location;
        if (header.version >= 1)
            location.constructionMethod = reader.u16() & 0xF;
        location.dataReference = reader.u16();
        const quint64 base = reader.unsignedOfSize(baseOffsetSize);
        const quint16 extentCount = reader.u16();
        for (quint16 e = 0; e < extentCount && !reader.failed(); ++e) {
            reader.unsignedOfSize(indexSize);
            Extent extent;
            const quint64 offset = reader.unsignedOfSize(offsetSize);
            extent.length = reader.unsignedOfSize(lengthSize);
            // An offset that wrapped around would point at unrelated bytes near the start of the
            // source, so the sum is checked before it is stored.
            if (__builtin_add_overflow(base, offset, &extent.offset))
                return false;
            location.extents.append(extent);
        }
        if (reader.failed() || m_locations.contains(id))
            return false;
        m_locations.insert(id, location);
    }
    return !reader.failed();
}

bool HeifContainer::readProperties(QByteArrayView payload)
{
    bool container = false;
    QList<QByteArrayView> associations;
    const bool whole = forEachChild(payload, [&](const IsoBoxReader::Box &child) {
        if (child.type == fourcc("ipco")) {
            if (container)
                return false;
            container = true;
            return forEachChild(child.payload, [&](const IsoBoxReader::Box &property) {
                // Properties of every type are kept, even unknown ones, because associations count
                // places and a gap would shift all later ones.
                m_properties.append(Property{property.type, property.payload});
                return true;
            });
        }
        if (child.type == fourcc("ipma"))
            associations.append(child.payload);
        return true;
    });
    if (!whole || !container)
        return false;
    // Associations name properties by their place in 'ipco', so they are read once it is known.
    for (const QByteArrayView association : associations) {
        if (!readAssociations(association))
            return false;
    }
    return true;
}

bool HeifContainer::readAssociations(QByteArrayView payload)
{
    ByteReader reader(payload);
    const FullBoxHeader header = readFullBoxHeader(reader);
    const quint32 count = reader.u32();
    for (quint32 i = 0; i < count && !reader.failed(); ++i) {
        const quint32 id = readItemId(reader, header.version >= 1);
        const quint8 associationCount = reader.u8();
        // Lists are extended, not replaced: an item named in several entries or several 'ipma'
        // boxes collects the properties of all of them, in file order.
        QList<int> &indices = m_associations[id];
        for (quint8 a = 0; a < associationCount && !reader.failed(); ++a) {
            // The top bit marks an essential property; the rest is its place in 'ipco' from 1.
            const int index = (header.flags & 1) ? reader.u16() & 0x7FFF : reader.u8() & 0x7F;
            // Index 0 stands for no property. Otherwise the stored index counts from 0: with
            // one-byte indices, 0x83 is the essential property 3 and is stored as 2.
            if (index == 0)
                continue;
            // properties() looks these indices up without a further check, so none past the end
            // may be stored.
            if (index > m_properties.size())
                return false;
            indices.append(index - 1);
        }
    }
    return !reader.failed();
}

bool HeifContainer::readReferences(QByteArrayView payload)
{
    ByteReader reader(payload);
    const FullBoxHeader header = readFullBoxHeader(reader);
    if (reader.failed() || header.version > 1)
        return false;
    return forEachChild(reader.rest(), [&](const IsoBoxReader::Box &child) {
        ByteReader fields(child.payload);
        Reference reference;
        reference.type = child.type;
        reference.from = readItemId(fields, header.version == 1);
        const quint16 count = fields.u16();
        for (quint16 i = 0; i < count && !fields.failed(); ++i)
            reference.to.append(readItemId(fields, header.version == 1));
        if (fields.failed())
            return false;
        // The place the reference takes once appended below. The maps hold places rather than
        // pointers, as the list may move when it grows; they must be filled before the move
        // empties the reference's own list.
        const qsizetype index = m_references.size();
        m_referencesFrom[reference.from].append(index);
        for (const quint32 to : std::as_const(reference.to))
            m_referencesTo[to].append(index);
        m_references.append(std::move(reference));
        return true;
    });
}

const HeifContainer::Item *HeifContainer::item(quint32 id) const
{
    const auto found = m_items.constFind(id);
    return found == m_items.constEnd() ? nullptr : &*found;
}

// An unknown item gives an empty list. A property associated twice appears twice, which callers
// that accept exactly one of a type will notice.
QList<HeifContainer::Property> HeifContainer::properties(quint32 id) const
{
    QList<Property> found;
    for (const int index : m_associations.value(id))
        found.append(m_properties.at(index));
    return found;
}

// Boxes of the same type are returned separately, not merged, so a caller can tell one box from
// several.
QList<HeifContainer::Reference> HeifContainer::referencesFrom(quint32 from, quint32 type) const
{
    QList<Reference> found;
    for (const qsizetype index : m_referencesFrom.value(from)) {
        if (m_references.at(index).type == type)
            found.append(m_references.at(index));
    }
    return found;
}

QList<quint32> HeifContainer::referrersTo(quint32 to, quint32 type) const
{
    QList<quint32> found;
    // One box may name the same target twice, and several boxes may share a source; either way the
    // referrer is listed once.
    QSet<quint32> seen;
    for (const qsizetype index : m_referencesTo.value(to)) {
        const Reference &reference = m_references.at(index);
        if (reference.type == type && !seen.contains(reference.from)) {
            seen.insert(reference.from);
            found.append(reference.from);
        }
    }
    return found;
}

std::optional<QList<QByteArrayView>> HeifContainer::data(quint32 id) const
{
    const auto location = m_locations.constFind(id);
    // A data reference other than 0 places the bytes outside this file.
    if (location == m_locations.constEnd() || location->dataReference != 0)
        return std::nullopt;
    QByteArrayView source;
    // Method 0 counts offsets from the start of the file, method 1 from the start of the 'idat'
    // payload.
    if (location->constructionMethod == 0)
        source = m_file;
    else if (location->constructionMethod == 1 && m_idat)
        source = *m_idat;
    else
        return std::nullopt;
    QList<QByteArrayView> extents;
    for (const Extent &extent : location->extents) {
        const quint64 size = quint64(source.size());
        // Extents are clamped, not refused, and length 0 means up to the end of the source. With
        // 100 bytes, offset 90 and length 20 give the last 10 bytes, and offset 120 gives an empty
        // view. Comparing with size - start avoids a sum that could overflow.
        const quint64 start = qMin(extent.offset, size);
        const quint64 length = extent.length == 0 ? size - start : qMin(extent.length, size - start);
        extents.append(source.sliced(qsizetype(start), qsizetype(length)));
    }
    return extents;
}

} // namespace Tessary
