#pragma once

#include "Models/ImportedPhoto.h"

#include <QAbstractListModel>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QUrl>

namespace Tessary {

// The rows of the photo sidebar: one per photo, in the order given, with what a row shows and
// what a screen reader reads for it. The model holds copies of the values the sidebar is given
// and changes nothing by itself: checking a row's box only asks the owner (inclusionToggled), and
// the new state shows once the owner hands in its new excluded set. GUI thread only.
//
// Roles: DisplayRole the file name; AccessibleTextRole the whole row ("IMG_0042.jpg, 6,000 ×
// 4,000 px, JPEG, included in export", sizes in the default QLocale at the time of asking);
// CheckStateRole checked while included; ToolTipRole the checkbox's help; and the roles below.
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        urlRole = Qt::UserRole + 1, // QUrl, the photo's identity
        sizeTextRole, // PixelSize::formatted()
        formatRole, // "JPEG", "PNG", "TIFF" or "HEIC"
        includedRole, // bool
        checkboxLabelRole, // "Include IMG_0042.jpg in export"
    };

    // The thumbnail's frame in device-independent pixels and its corner radius.
    static constexpr int thumbnailWidth = 52;
    static constexpr int thumbnailHeight = 42;
    static constexpr qreal thumbnailCornerRadius = 5.0;

    explicit PhotoListModel(QObject *parent = nullptr);
    ~PhotoListModel() override;

    void setPhotos(const QList<ImportedPhoto> &photos);
    const QList<ImportedPhoto> &photos() const { return m_photos; }

    // URLs that name no listed photo are kept and ignored.
    void setExcludedPhotoIDs(const QSet<QUrl> &excluded);
    const QSet<QUrl> &excludedPhotoIDs() const { return m_excluded; }

    // While false no row's checkbox can be used (a running export).
    void setCanChangeInclusion(bool canChange);
    bool canChangeInclusion() const { return m_canChangeInclusion; }

    // Row of the photo with this URL, or -1.
    int row(const QUrl &url) const;

    // The photo's previewSource as the row draws it: matched to sRGB for the screen, scaled to
    // fill the thumbnail frame (aspect kept, overflow cropped, centred) and clipped to its rounded
    // corners, at the given device pixel ratio. Made once per photo image and ratio.
    QPixmap thumbnail(const QModelIndex &index, qreal devicePixelRatio) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only CheckStateRole: a value other than the row's inclusion emits inclusionToggled once with
    // the row's URL; the model itself stays as it is (returns false).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // "IMG_0042.jpg, 6,000 × 4,000 px, JPEG, included in export".
    static QString accessibleRowText(const ImportedPhoto &photo, bool included);

signals:
    // The user asked to flip the inclusion of the photo with this URL.
    void inclusionToggled(const QUrl &url);

private:
    struct ThumbnailKey
    {
        QUrl url;
        qint64 imageKey = 0;
        qreal ratio = 1.0;
        friend bool operator==(const ThumbnailKey &, const ThumbnailKey &) = default;
        friend size_t qHash(const ThumbnailKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.url, key.imageKey, key.ratio);
        }
    };

    bool isIncluded(const ImportedPhoto &photo) const { return !m_excluded.contains(photo.url); }

    QList<ImportedPhoto> m_photos;
    QHash<QUrl, int> m_rows;
    QSet<QUrl> m_excluded;
    bool m_canChangeInclusion = true;
    mutable QHash<ThumbnailKey, QPixmap> m_thumbnails;
};

} // namespace Tessary
