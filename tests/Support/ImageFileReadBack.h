#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

namespace Tessary::Test {

// An image file as its format's own library reads it back (libjpeg, libpng, libtiff, libheif),
// for checking what an encoder wrote.
struct ImageFileReadBack
{
    QString error; // empty when the file was read
    // The pixels as stored, in QImage::Format_RGBA8888 (straight alpha; 255 when the file has
    // none), except TIFF with associated alpha, which stays premultiplied as stored
    // (Format_RGBA8888_Premultiplied).
    QImage image;
    bool hasAlpha = false;
    QByteArray iccProfile;
    // The EXIF block as a TIFF structure ("II*\0" or "MM\0*"), any wrapper removed; empty if none.
    QByteArray exif;

    // JPEG: the luma quantisation table in natural order, and each component's h×v sampling.
    QList<int> jpegLumaQuantization;
    QList<QPair<int, int>> jpegSampling;
    int jpegIccMarkerCount = 0; // APP2 markers carrying the ICC profile
    // PNG: the chunk names in file order.
    QList<QByteArray> pngChunks;
    // TIFF: the number of samples per pixel and whether the extra sample is associated alpha.
    int tiffSamplesPerPixel = 0;
    bool tiffAssociatedAlpha = false;
    // HEIC: the number of nclx colour boxes the primary image reports (0 or 1).
    bool heicHasNclx = false;
};

ImageFileReadBack readJpegFile(const QString &path);
ImageFileReadBack readPngFile(const QString &path);
ImageFileReadBack readTiffFile(const QString &path);
ImageFileReadBack readHeicFile(const QString &path);

// The tag directories of a TIFF structure (a TIFF file or an EXIF block), parsed directly.
// Values as text: ASCII without its NUL, numbers in decimal joined by ",", other types as
// "<n bytes>".
struct TiffStructure
{
    QString error; // empty when the structure was read
    QMap<int, QString> firstDirectory; // IFD0
    QMap<int, QString> exifDirectory; // the sub-directory that tag 34665 points to
    int directoryCount = 0; // IFD0 and the ones chained after it
};
TiffStructure parseTiffStructure(const QByteArray &bytes);

// The metadata exiv2 finds, key ("Exif.Image.Make", "Xmp.dc.title", "Iptc....") to value text.
// readMetadataWithExiv2 opens the file itself; decodeExifBlock parses a TIFF-structured block.
// A key "error" holds exiv2's message when it failed.
QMap<QString, QString> readMetadataWithExiv2(const QString &path);
QMap<QString, QString> decodeExifBlock(const QByteArray &block);

} // namespace Tessary::Test
