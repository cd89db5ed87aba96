#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace Tessary::Test {

// Logo files for the managed logo store's tests, written with libpng, libtiff and QPdfWriter.
// Every writer returns false when the file could not be written.

// An opaque image of one colour.
QImage makeSolidImage(int width, int height, QColor color);

// An 8-bit RGBA PNG of the image (straight alpha), with an iCCP chunk when `icc` is given and an
// eXIf chunk recording `orientation` when it is 1…8. With `grayscale` the PNG is 8-bit grey, as a
// grey profile requires.
bool writeLogoPng(const QString &path, const QImage &image, const QByteArray &icc = {}, bool grayscale = false,
                  int orientation = 0);

// An 8-bit RGBA TIFF whose stored rows are the image's rows, tagged with `orientation` (1…8) and
// the ICC profile when given.
bool writeLogoTiff(const QString &path, const QImage &image, int orientation = 1, const QByteArray &icc = {});

// A one-page PDF of `pagePoints` whose middle half (in both directions) is filled with `color`;
// the rest of the page is left unpainted (transparent).
bool writeLogoPdf(const QString &path, QSizeF pagePoints, QColor color);

// A one-page PDF of 200 × 100 points whose page draws form object 0, each form k < depth draws
// form k + 1 twice, and form `depth` fills a small square: 2^depth fills from a file of a few KB.
bool writeNestedFormPdf(const QString &path, int depth);

// The first bytes of a PNG stating the given size (signature and IHDR chunk), and no image data.
QByteArray logoPngHeader(quint32 width, quint32 height);

// A little-endian TIFF whose one directory states the given size and holds no pixel data.
QByteArray logoTiffHeader(quint32 width, quint32 height);

// A grey ICC profile (D50 white, gamma 2.2), made with lcms2.
QByteArray grayIccProfile();

bool writeLogoBytes(const QString &path, const QByteArray &bytes);

} // namespace Tessary::Test
