#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QtGlobal>

namespace Tessary::Test {

// HEIF files put together box by box, and HEVC parameter sets bit by bit, for the tests of what
// the loader reads from a HEIF file before it decodes one: written here from the formats'
// definitions, not with the code under test.

// An ISO base media box: size, type, payload; a full box adds its version and flags.
QByteArray isoBox(const char (&type)[5], const QByteArray &payload);
QByteArray isoFullBox(const char (&type)[5], quint8 version, quint32 flags, const QByteArray &payload);

// The fields of an HEVC sequence parameter set up to its conformance window, and the bits after
// it. The window's offsets are as coded: in chroma samples, which 4:2:0 and 4:2:2 double.
struct SpsFields
{
    quint32 videoParameterSetId = 0;
    quint32 maxSubLayersMinus1 = 0;
    bool temporalIdNesting = true;
    // The profile, tier and level as coded, with its sub-layer parts; empty writes a Main
    // profile with, for each sub-layer, the parts the two flags below ask for.
    QList<bool> profileTierLevel;
    bool subLayerProfiles = false;
    bool subLayerLevels = false;
    quint32 parameterSetId = 0;
    quint32 chromaFormat = 1;
    bool separateColourPlanes = false;
    quint32 width = 64;
    quint32 height = 64;
    bool conformanceWindow = false;
    quint32 windowLeft = 0;
    quint32 windowRight = 0;
    quint32 windowTop = 0;
    quint32 windowBottom = 0;
    QList<bool> rest; // the fields after the window, without the trailing bits
};

// The NAL unit (header, fields, trailing bits, emulation-prevention bytes) of `fields`.
QByteArray sequenceParameterSet(const SpsFields &fields);
// The fields of the NAL unit `unit` as an encoder wrote it.
SpsFields sequenceParameterSetFields(const QByteArray &unit);

// What libheif with x265 writes for `image` (sides of at least 64, even) with x265's `preset`
// (see FixtureOptions): the NAL units of the decoder configuration (VPS, SPS, PPS) and the item's
// data (length-prefixed NAL units).
struct EncodedHevc
{
    QList<QByteArray> configuration;
    QByteArray data;

    // The one sequence parameter set of the configuration, and the stream with it replaced.
    QByteArray sequenceParameterSet() const;
    EncodedHevc withSequenceParameterSet(const QByteArray &unit) const;
};
EncodedHevc encodeHevc(const QImage &image, const char *preset = "ultrafast");
// `stream` with its sequence parameter set rewritten to code `width` × `height`, its other fields
// (and its conformance window) kept.
EncodedHevc codingPictureOf(const EncodedHevc &stream, quint32 width, quint32 height);

// Property boxes and item data.
QByteArray ispeBox(quint32 width, quint32 height);
// One array per NAL unit, each named after its unit's type unless `arrayType` names them all.
QByteArray hvcCBox(const QList<QByteArray> &nalUnits, int lengthSize = 4, int arrayType = -1);
QByteArray auxCBox(const QByteArray &type); // the type is written with its NUL
QByteArray gridData(int rows, int columns, quint32 width, quint32 height);
QByteArray overlayData(quint32 width, quint32 height, int layers);
QByteArray lengthPrefixed(const QList<QByteArray> &nalUnits, int lengthSize = 4);

// A HEIF file of items: written as 'ftyp' (heic), 'meta' (hdlr, pitm, iinf, iloc, iprp, iref,
// idat) and 'mdat', each item's data in one extent of 'mdat' unless told otherwise.
class HeifFileBuilder
{
public:
    struct Extent
    {
        quint64 offset = 0;
        quint64 length = 0;
    };

    // Returns the item's id: 1, 2, … in the order added. The first item is the primary one.
    quint32 addItem(const char (&type)[5], const QByteArray &data = {});
    void setPrimary(quint32 item) { m_primary = item; }
    // A property box (as isoBox writes it) appended to 'ipco' and associated with `item`.
    void addProperty(quint32 item, const QByteArray &box);
    // An association with the `index`-th property of 'ipco' (from 1), whether or not it exists.
    void associate(quint32 item, int index);
    void addReference(const char (&type)[5], quint32 from, const QList<quint32> &to);
    // The item's data in 'idat' (construction method 1) rather than 'mdat'.
    void putInIdat(quint32 item);
    // The item's data in two extents, split after `offset` bytes.
    void splitData(quint32 item, qsizetype offset);
    // Replaces the item's location: absolute file offsets, a data reference, a method.
    void setLocation(quint32 item, const QList<Extent> &extents, quint16 dataReference = 0, int method = 0);

    QByteArray build() const;

private:
    struct Item
    {
        quint32 id = 0;
        QByteArray type;
        QByteArray data;
        bool inIdat = false;
        qsizetype splitAt = -1;
        bool located = false;
        QList<Extent> extents;
        quint16 dataReference = 0;
        int method = 0;
        QList<int> properties;
    };
    struct Reference
    {
        QByteArray type;
        quint32 from = 0;
        QList<quint32> to;
    };

    QByteArray meta(qint64 mdatStart) const;

    QList<Item> m_items;
    QList<QByteArray> m_properties;
    QList<Reference> m_references;
    quint32 m_primary = 1;
};

// Adds an HEVC image item holding `stream` and declaring `width` × `height` to `file`.
quint32 addHevcStream(HeifFileBuilder &file, const EncodedHevc &stream, quint32 width, quint32 height);

} // namespace Tessary::Test
