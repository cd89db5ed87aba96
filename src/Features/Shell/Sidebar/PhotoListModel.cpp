/*
 * Feeds the sidebar's list from three inputs: the photos, the set of excluded URLs and whether
 * inclusion may change. setPhotos resets the whole model, while the other two setters announce
 * changed rows through dataChanged, which leaves a view's selection alone. A checkbox click comes
 * back through setData, which emits inclusionToggled and leaves the row as it was until
 * setExcludedPhotoIDs brings the new set. Thumbnails are drawn on first request and cached by URL,
 * image key and pixel ratio; setPhotos prunes that cache.
 */
#include "Features/Shell/Sidebar/PhotoListModel.h"

#include "Platform/ColorMatcher.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The screen is taken to be sRGB, as everywhere else in the window.
QImage forScreen(const PixelImage &source)
{
    if (!ColorMatcher::needsConversion(source.profile(), ColorProfile::sRGB()))
        return source.image();
    // When the conversion yields nothing, the unconverted pixels are used, so the row still shows
    // its photo, with unmatched colours.
    if (const std::optional<PixelImage> matched = ColorMatcher::convert(source, ColorProfile::sRGB()))
        return matched->image();
    return source.image();
}

// Works in device pixels throughout. At ratio 2 the frame is 104 × 84; a 4000 × 3000 image is
// scaled by 0.028 (84 / 3000, the larger factor) to 112 × 84, and the offset of (4, 0) crops four
// columns on either side. A null source gives a fully transparent frame of the same size.
QPixmap roundedThumbnail(const PixelImage &source, qreal ratio)
{
    const QSize frame(qRound(PhotoListModel::thumbnailWidth * ratio), qRound(PhotoListModel::thumbnailHeight * ratio));
    QImage canvas(frame, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!source.isNull()) {
        const QImage image = forScreen(source);
        // Fill the frame: the larger of the two scales, the overflow cropped evenly.
        const QImage scaled = image.scaled(frame, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint offset((scaled.width() - frame.width()) / 2, (scaled.height() - frame.height()) / 2);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const qreal radius = PhotoListModel::thumbnailCornerRadius * ratio;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(frame)), radius, radius);
        QBrush brush(scaled);
        // Shifts the texture so that the crop's top-left pixel lands on the frame's origin;
        // without it the whole overflow would be cut from the right or the bottom.
        brush.setTransform(QTransform::fromTranslate(-offset.x(), -offset.y()));
        painter.fillPath(shape, brush);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(canvas));
    // Tags the pixmap so that it draws at 52 × 42 logical pixels whatever the ratio.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

PhotoListModel::PhotoListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

PhotoListModel::~PhotoListModel() = default;

void PhotoListModel::setPhotos(const QList<ImportedPhoto> &photos)
{
    beginResetModel();
    m_photos = photos;
    m_rows.clear();
    m_rows.reserve(m_photos.size());
    // Has to be filled before the pruning below, whose test reads m_rows. If a URL is listed twice
    // the later row wins: for A, B, A, row(A) is 2.
    for (int i = 0; i < m_photos.size(); ++i)
        m_rows.insert(m_photos[i].url, i);
    // Keep the drawings of photos still listed; a photo whose image changed gets a new key.
    m_thumbnails.removeIf([this](const auto &entry) { return !m_rows.contains(entry.key().url); });
    endResetModel();
}

void PhotoListModel::setExcludedPhotoIDs(const QSet<QUrl> &excluded)
{
    if (excluded == m_excluded)
        return;
    // The old set is needed for the comparison, since isIncluded answers from the new one as soon
    // as it is stored.
    const QSet<QUrl> before = m_excluded;
    m_excluded = excluded;
    for (int i = 0; i < m_photos.size(); ++i) {
        const QUrl &url = m_photos[i].url;
        if (before.contains(url) != m_excluded.contains(url)) {
            const QModelIndex changed = index(i);
            emit dataChanged(changed, changed);
        }
    }
}

void PhotoListModel::setCanChangeInclusion(bool canChange)
{
    if (canChange == m_canChangeInclusion)
        return;
    m_canChangeInclusion = canChange;
    // The flags depend on this switch and Qt has no signal for changed flags, so the rows are
    // reported as changed to have them redrawn. An empty list has no last row to name.
    if (!m_photos.isEmpty())
        emit dataChanged(index(0), index(int(m_photos.size()) - 1));
}

int PhotoListModel::row(const QUrl &url) const
{
    return m_rows.value(url, -1);
}

QPixmap PhotoListModel::thumbnail(const QModelIndex &index, qreal devicePixelRatio) const
{
    if (!index.isValid() || index.row() >= m_photos.size())
        return {};
    const ImportedPhoto &photo = m_photos[index.row()];
    // cacheKey differs for an image with new contents, so a replaced preview misses the cache, and
    // so does a move to a screen with another ratio.
    const ThumbnailKey key{photo.url, photo.previewSource.image().cacheKey(), devicePixelRatio};
    auto found = m_thumbnails.constFind(key);
    if (found != m_thumbnails.constEnd())
        return *found;
    QPixmap pixmap = roundedThumbnail(photo.previewSource, devicePixelRatio);
    m_thumbnails.insert(key, pixmap);
    return pixmap;
}

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_photos.size());
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_photos.size())
        return {};
    const ImportedPhoto &photo = m_photos[index.row()];
    const bool included = isIncluded(photo);
    switch (role) {
    case Qt::DisplayRole:
        return photo.filename();
    case Qt::AccessibleTextRole:
        return accessibleRowText(photo, included);
    case Qt::CheckStateRole:
        return included ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        return included ? tr("Included in export") : tr("Excluded from export");
    case urlRole:
        return photo.url;
    case sizeTextRole:
        return photo.pixelSize.formatted();
    case formatRole:
        return storedString(photo.type);
    case includedRole:
        return included;
    case checkboxLabelRole:
        return tr("Include %1 in export").arg(photo.filename());
    default:
        return {};
    }
}

bool PhotoListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_photos.size() || !m_canChangeInclusion)
        return false;
    const ImportedPhoto &photo = m_photos[index.row()];
    // Anything but Checked, PartiallyChecked included, counts as a wish to exclude.
    const bool wanted = value.toInt() == Qt::Checked;
    if (wanted != isIncluded(photo)) {
        // A copy: the owner may hand in a new photo list from within the call.
        const QUrl url = photo.url;
        emit inclusionToggled(url);
    }
    return false;
}

Qt::ItemFlags PhotoListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_canChangeInclusion)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QString PhotoListModel::accessibleRowText(const ImportedPhoto &photo, bool included)
{
    // The four texts go into a single arg call, which substitutes them in one pass, so a file name
    // that itself contains "%2" is left as it is.
    return tr("%1, %2, %3, %4")
        .arg(photo.filename(), photo.pixelSize.formatted(), storedString(photo.type),
             included ? tr("included in export") : tr("excluded from export"));
}

} // namespace Tessary
