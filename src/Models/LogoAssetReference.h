#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace Tessary {

// Names one image file of the managed logo store.
struct LogoAssetReference
{
    // The reference's identity; the store names the file after it.
    QUuid id;
    // Shown to the user: the imported file's name without its extension.
    QString displayName;
    // The file's name inside the store's folder.
    QString managedFilename;

    // {"id": UUID text (36-character hyphenated form, either case on reading, upper case when
    // written), "displayName", "managedFilename"}; all three required. Throws JsonDecodingError.
    static LogoAssetReference fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const LogoAssetReference &, const LogoAssetReference &) = default;
};

size_t qHash(const LogoAssetReference &reference, size_t seed = 0) noexcept;

} // namespace Tessary
