#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tessary {

// The type of an image file, named by its MIME type ("image/jpeg") and described by the system's
// MIME database. Value type; safe to use from any thread.
class ImageTypeIdentifier
{
public:
    // The type with that MIME name or alias; nullopt when neither the MIME database nor the list of
    // photo types below knows it.
    static std::optional<ImageTypeIdentifier> fromIdentifier(const QString &identifier);

    // The type of file content, recognised from its first bytes (a few kilobytes suffice) and never
    // from a file name: JPEG, PNG, TIFF (also BigTIFF; camera raw files apart) and HEIC/HEIF by
    // their signatures, anything else by the MIME database's magic rules. nullopt when the content
    // matches no type.
    static std::optional<ImageTypeIdentifier> fromContent(const QByteArray &head);

    // The photo types, known even when the MIME database lacks them.
    static ImageTypeIdentifier jpeg();
    static ImageTypeIdentifier png();
    static ImageTypeIdentifier tiff();
    static ImageTypeIdentifier heic(); // HEVC-coded HEIF
    static ImageTypeIdentifier heif(); // HEIF of another or an unstated coding

    // The MIME type name, e.g. "image/jpeg".
    const QString &identifier() const { return m_identifier; }

    // True when this type is `other` or a subtype of it. Only HEIC conforms to another photo type
    // (HEIF); camera raw files, which the MIME database makes subclasses of TIFF, do not.
    bool conformsTo(const ImageTypeIdentifier &other) const;

    // True for image types (the "image/" media types).
    bool isImage() const;

    // The system's description of the type in the current locale ("GIF image"); empty when it
    // has none.
    QString localizedDescription() const;

    friend bool operator==(const ImageTypeIdentifier &, const ImageTypeIdentifier &) = default;

private:
    explicit ImageTypeIdentifier(QString identifier)
        : m_identifier(std::move(identifier))
    { }

    QString m_identifier;
};

} // namespace Tessary
