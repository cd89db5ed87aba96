#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace Tessary::Test {

// Small image files for the loader's tests, written with the codec libraries themselves (not with
// the code under test). Every writer returns false when it could not write the file.

struct FixtureOptions
{
    // The orientation to record, 1...8, or 0 for none: an EXIF orientation in JPEG and PNG, the
    // orientation tag in TIFF, rotation/mirror boxes in HEIC.
    int orientation = 0;
    // HEIC only: an EXIF orientation block, which readers must ignore; 0 writes none.
    int heicExifOrientation = 0;
    // HEIC only: the image's alpha channel as an alpha image.
    bool heicAlpha = false;
    // HEIC only: x265's preset ("ultrafast" codes blocks of at least 16 × 16 pixels, slower
    // presets of at least 8 × 8).
    const char *heicPreset = "ultrafast";
    // An ICC profile to embed; empty embeds none.
    QByteArray iccProfile;
    // TIFF only: a DNGVersion tag, which makes the file a camera raw (DNG) file.
    bool dngVersionTag = false;
    // TIFF only: 16 bits per sample instead of 8; square tiles of tiffTileSide pixels (a multiple
    // of 16) instead of strips; no compression instead of LZW.
    bool tiffSixteenBits = false;
    bool tiffTiled = false;
    int tiffTileSide = 16;
    bool tiffUncompressed = false;
    // PNG only: Adam7 interlacing.
    bool pngInterlaced = false;
    // JPEG only: progressive scans instead of one baseline scan.
    bool jpegProgressive = false;
    // JPEG only: a restart marker every so many MCU rows, or every so many MCUs (0: none).
    int jpegRestartRows = 0;
    int jpegRestartMcus = 0;
    // JPEG only: chroma at full resolution (4:4:4) instead of 4:2:0; one grey component.
    bool jpegFullChroma = false;
    bool jpegGrey = false;
};

bool writeJpeg(const QString &path, const QImage &image, const FixtureOptions &options = {}, int quality = 92);
// A CMYK JPEG in Adobe's inverted form, every pixel the same inks (0...255 of ink each).
bool writeCmykJpeg(const QString &path, int width, int height, const uchar inks[4], const QByteArray &iccProfile = {});
// 8-bit RGB, or RGBA for an image with alpha.
bool writePng(const QString &path, const QImage &image, const FixtureOptions &options = {});
// A Grayscale8 image is written grey, an image with alpha as RGBA with unassociated alpha.
bool writeTiff(const QString &path, const QImage &image, const FixtureOptions &options = {});
// Uncompressed 8-bit TIFF options: strips for a `tileSide` of 0, else square tiles of that side.
FixtureOptions uncompressedTiffOptions(int tileSide);
// The bytes of a HEIC written by libheif (x265, quality 90): one image item, or for a side below
// 64 pixels libheif's grid of one larger tile.
QByteArray encodeHeic(const QImage &image, const FixtureOptions &options = {});
// Width and height must be even.
bool writeHeic(const QString &path, const QImage &image, const FixtureOptions &options = {});
// A HEIC whose file type box names no HEVC brand: a plain HEIF file.
bool writeHeifWithoutHevcBrands(const QString &path, const QImage &image);
// A valid 1 × 1 GIF.
bool writeGif(const QString &path);

// Files whose header declares a size but that hold no pixel data.
bool writeJpegHeaderOnly(const QString &path, quint16 width, quint16 height);
bool writePngHeaderOnly(const QString &path, quint32 width, quint32 height);
bool writeTiffHeaderOnly(const QString &path, quint32 width, quint32 height);
// A small HEIC whose coded-size (ispe) box is rewritten to declare width × height.
bool writeHeicDeclaringSize(const QString &path, quint32 width, quint32 height);

// Writes metadata with exiv2 into an existing JPEG, PNG or TIFF: keys are exiv2 keys
// ("Exif.Image.Make", "Iptc.Application2.Byline", "Xmp.dc.title"), values in exiv2's text forms
// ("1/250", "lang=x-default A title"). A repeated IPTC key gives one dataset per value, in
// order.
bool writeMetadata(const QString &path, const QList<std::pair<QString, QString>> &values);

// An sRGB ICC profile without a description tag.
QByteArray iccProfileWithoutDescription();

bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// An upright test picture of four flat quadrants: red top left, green top right, blue bottom
// left, yellow bottom right; any turn or mirror of it is told apart by its corners.
QImage quadrantImage(int width, int height);
// The colours of quadrantImage, in the order top left, top right, bottom left, bottom right.
QList<QColor> quadrantColors();

// The image as a file would store it so that applying the EXIF `orientation` shows `upright`
// (computed pixel by pixel from the EXIF definitions).
QImage storedForOrientation(const QImage &upright, int orientation);

} // namespace Tessary::Test
