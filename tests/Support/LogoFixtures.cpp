/*
 * Builds small PNG, TIFF, PDF and ICC data, partly through the codec libraries and partly byte by
 * byte. The hand-built headers go through the endian helpers, which append to a growing array, so
 * the order of the calls is the file layout. The PNG path is split in two: the outer function owns
 * the file and the row pointers, while the inner one holds the libpng state and the jump target
 * for its errors. Failure comes back as false or an empty array.
 */
#include "Support/LogoFixtures.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

namespace Tessary::Test {

namespace {

void appendBigEndian(QByteArray &bytes, quint32 value)
{
    // Each cast keeps the low byte, so 0x0102 is appended as 00 00 01 02.
    bytes.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

void appendLittle16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value)).append(char(value >> 8));
}

void appendLittle32(QByteArray &bytes, quint32 value)
{
    // The low half goes first, so 0x0102 becomes 02 01 00 00.
    appendLittle16(bytes, quint16(value));
    appendLittle16(bytes, quint16(value >> 16));
}

// The CRC of PNG chunks (ISO 3309), bit by bit: fixtures are tiny.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is mixed in only when the bit shifted out is 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler does not return. This lands at the setjmp in
    // writePngRows, where the result is then still false.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// A big-endian EXIF block whose IFD0 holds only the orientation.
QByteArray orientationExif(int orientation)
{
    // The explicit length keeps the zero byte, at which a plain string constructor would stop.
    QByteArray exif("MM\0*", 4);
    // The directory starts at offset 8, directly after the four bytes above and this offset
    // itself.
    appendBigEndian(exif, 8);
    exif.append(char(0)).append(char(1)); // one entry
    exif.append(char(0x01)).append(char(0x12)).append(char(0)).append(char(3)); // Orientation, SHORT
    appendBigEndian(exif, 1);
    // A SHORT sits in the first two bytes of the four-byte value field, so orientation 6 is stored
    // as 00 06 00 00.
    exif.append(char(0)).append(char(orientation)).append(char(0)).append(char(0));
    // A next-directory offset of zero ends the chain.
    appendBigEndian(exif, 0);
    return exif;
}

bool writePngRows(FILE *file, int width, int height, bool grayscale, const QByteArray &icc, int orientation,
                  std::vector<png_bytep> &rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // Control comes here a second time with a nonzero value after a libpng error, skips the block
    // and goes on to the cleanup.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                     grayscale ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The profile and EXIF data have to be set before png_write_info, which writes the chunks
        // that precede the pixels.
        if (!icc.isEmpty())
            png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(icc.constData()), png_uint_32(icc.size()));
        const QByteArray exif = orientation >= 1 && orientation <= 8 ? orientationExif(orientation) : QByteArray();
        if (!exif.isEmpty())
            png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                           reinterpret_cast<png_bytep>(const_cast<char *>(exif.constData())));
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    // Null stands in for whichever struct was not created, so a partial setup is released too.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

} // namespace

QImage makeSolidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

bool writeLogoPng(const QString &path, const QImage &image, const QByteArray &icc, bool grayscale, int orientation)
{
    // RGBA8888 holds straight alpha, as PNG does. The row pointers collected below point into this
    // image, so it must stay alive and unmodified until the rows are written.
    QImage pixels = image.convertToFormat(grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888);
    std::vector<png_bytep> rows;
    for (int y = 0; y < pixels.height(); ++y)
        rows.push_back(pixels.scanLine(y));
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool ok = writePngRows(file, pixels.width(), pixels.height(), grayscale, icc, orientation, rows);
    // fclose comes first in the condition so that the file is closed even after a failed write,
    // and an error while flushing also counts as failure.
    return std::fclose(file) == 0 && ok;
}

bool writeLogoTiff(const QString &path, const QImage &image, int orientation, const QByteArray &icc)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    // Declares the fourth sample as straight alpha, matching the RGBA8888 rows.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(pixels.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(pixels.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // Only the tag is set; the rows are not turned to match it.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation));
    // One strip holds the whole image.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(pixels.height()));
    if (!icc.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    bool ok = true;
    for (int y = 0; y < pixels.height() && ok; ++y)
        ok = TIFFWriteScanline(tiff, pixels.scanLine(y), uint32_t(y), 0) == 1;
    TIFFClose(tiff);
    return ok;
}

bool writeLogoPdf(const QString &path, QSizeF pagePoints, QColor color)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // With zero margins the viewport spans the whole page in device units. Starting at a quarter
    // and covering half centres the fill: on a page 200 × 100 units in size it is 100 × 50 at (50,
    // 25).
    const QRectF page = painter.viewport();
    painter.fillRect(QRectF(page.width() / 4, page.height() / 4, page.width() / 2, page.height() / 2), color);
    return painter.end();
}

bool writeNestedFormPdf(const QString &path, int depth)
{
    // The length counts the content alone, not the line breaks that separate it from the stream
    // keywords.
    const auto streamObject = [](const QByteArray &dictionary, const QByteArray &content) -> QByteArray {
        return "<< " + dictionary + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "\nendstream";
    };
    // Objects 1 catalogue, 2 page tree, 3 page, 4 page content, 5 + k form k.
    std::vector<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /XObject << /F 5 0 R >> >> "
        "/Contents 4 0 R >>",
        streamObject("", "/F Do"),
    };
    const QByteArray form = "/Type /XObject /Subtype /Form /BBox [0 0 200 100]";
    // Form k is object 5 + k and names object 6 + k as its /F. For a depth of 2, objects 5 and 6
    // each draw the next form twice and object 7 fills, giving four fills. For a depth of 0 the
    // loop adds nothing and the page draws the filling form directly.
    for (int k = 0; k < depth; ++k) {
        objects.push_back(streamObject(
            form + " /Resources << /XObject << /F " + QByteArray::number(5 + k + 1) + " 0 R >> >>", "/F Do /F Do"));
    }
    objects.push_back(streamObject(form, "0 0 1 rg 10 10 1 1 re f"));

    QByteArray bytes("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the cross-reference table
        // must point at the object's first byte.
        offsets.push_back(bytes.size());
        bytes += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype crossReference = bytes.size();
    // The count is one more than the number of objects because entry 0, the head of the free list,
    // is included.
    bytes += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        bytes += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
    // The number after startxref is the byte offset of the xref keyword, saved before the table
    // was appended.
    bytes += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(qlonglong(crossReference)) + "\n%%EOF\n";
    return writeLogoBytes(path, bytes);
}

QByteArray logoPngHeader(quint32 width, quint32 height)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    // IHDR data is 13 bytes: two four-byte sizes and the five single bytes below. The length stays
    // outside the chunk array because the CRC covers only type and data.
    appendBigEndian(bytes, 13);
    QByteArray chunk("IHDR");
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    // Eight bits per channel, RGBA, then default compression and filtering and no interlacing.
    chunk.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    bytes.append(chunk);
    appendBigEndian(bytes, pngCrc(chunk));
    return bytes;
}

QByteArray logoTiffHeader(quint32 width, quint32 height)
{
    QByteArray bytes("II*\0", 4);
    appendLittle32(bytes, 8);
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 value;
    };
    // SHORT = 3, LONG = 4; every value fits in the entry itself.
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},  {262, 3, 1},
                             {273, 4, 200},   {277, 3, 1},      {278, 4, height}, {279, 4, 100}};
    // The entries must be in ascending tag order. With nine of them the result is 8 + 2 + 9 × 12 +
    // 4 = 122 bytes, so the strip offset of 200 lies beyond its end.
    appendLittle16(bytes, quint16(std::size(entries)));
    for (const Entry &entry : entries) {
        appendLittle16(bytes, entry.tag);
        appendLittle16(bytes, entry.type);
        appendLittle32(bytes, 1);
        if (entry.type == 3) {
            // A SHORT takes the first two bytes of the value field and zeros pad the rest.
            appendLittle16(bytes, quint16(entry.value));
            appendLittle16(bytes, 0);
        } else {
            appendLittle32(bytes, entry.value);
        }
    }
    appendLittle32(bytes, 0);
    return bytes;
}

QByteArray grayIccProfile()
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    // The profile keeps its own copy of the curve, so this one can be freed at once.
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first call, without a buffer, only reports the size needed; the second fills the array.
    // If the profile could not be made, the result stays empty.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

bool writeLogoBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing truncates an existing file, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace Tessary::Test
