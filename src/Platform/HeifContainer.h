#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// The items of a HEIF file as its 'meta' box lists them, read straight from the bytes with every
// field bounds-checked and nothing decoded: the primary item ('pitm'), each item's type ('iinf'),
// the properties associated with it ('iprp': 'ipco' and 'ipma'), where its data lies ('iloc',
// 'idat') and the references between items ('iref'). The reader is strict where a lenient one
// could see other items than the decoder does: more than one 'meta' box, one of those boxes
// twice, an item listed twice, or any box cut short inside 'meta' makes the file unreadable.
// Views point into the file's bytes, which must outlive the container. Any thread.
class HeifContainer
{
public:
    struct Item
    {
        quint32 id = 0;
        quint32 type = 0; // four-character code; 0 for an entry of a version that names none
    };

    struct Property
    {
        quint32 type = 0;
        QByteArrayView payload; // the box after its size and type
    };

    struct Reference
    {
        quint32 type = 0; // 'dimg', 'auxl', 'thmb', …
        quint32 from = 0;
        QList<quint32> to;
    };

    // nullopt when the file has no single, whole 'meta' box with a picture handler and a primary
    // item, or when a box of it cannot be read.
    static std::optional<HeifContainer> read(QByteArrayView file);

    quint32 primaryItem() const { return m_primary; }
    // nullptr for an id that 'iinf' does not list.
    const Item *item(quint32 id) const;
    // The properties associated with the item, in association order (all 'ipma' boxes together).
    QList<Property> properties(quint32 id) const;
    // The reference boxes of `type` from `from`, in file order.
    QList<Reference> referencesFrom(quint32 from, quint32 type) const;
    // The items that refer to `to` by a reference of `type`, each once, in file order.
    QList<quint32> referrersTo(quint32 to, quint32 type) const;

    // The item's data as the decoder reads it: its extents in order, each cut where the file (or
    // the 'idat' box) ends; an extent of length 0 runs to that end. nullopt when the item has no
    // location, or one the decoder cannot read (in another file, or built from other items).
    std::optional<QList<QByteArrayView>> data(quint32 id) const;

private:
    struct Extent
    {
        quint64 offset = 0;
        quint64 length = 0;
    };
    struct Location
    {
        int constructionMethod = 0;
        quint16 dataReference = 0;
        QList<Extent> extents;
    };

    bool readMeta(QByteArrayView payload);
    bool readItemInfo(QByteArrayView payload);
    bool readLocations(QByteArrayView payload);
    bool readProperties(QByteArrayView payload);
    bool readAssociations(QByteArrayView payload);
    bool readReferences(QByteArrayView payload);

    QByteArrayView m_file;
    std::optional<QByteArrayView> m_idat;
    quint32 m_primary = 0;
    QHash<quint32, Item> m_items;
    QHash<quint32, Location> m_locations;
    QList<Property> m_properties;
    QHash<quint32, QList<int>> m_associations; // item → indices into m_properties
    QList<Reference> m_references;
    QHash<quint32, QList<qsizetype>> m_referencesFrom; // item → indices into m_references
    QHash<quint32, QList<qsizetype>> m_referencesTo;
};

} // namespace Tessary
