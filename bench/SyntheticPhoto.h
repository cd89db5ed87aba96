#pragma once

// Photo-like test images for the benchmarks: gradients, blotches and texture at several scales,
// a few hard edges and per-pixel sensor noise, so that the entropy coder works as hard as on a
// camera file (a flat image decodes several times faster and would flatter every loader).
// Written as a camera writes them: libjpeg-turbo, 4:2:0, no JFIF header, EXIF in APP1.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace TessaryBench {

// 8-bit RGB rows, tightly packed (width * 3 bytes a row).
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

namespace Detail {

// A grid of random colours blown up smoothly to the image size: blotches of about `cell` pixels.
inline QImage smoothNoiseLayer(int width, int height, int cell, QRandomGenerator &random)
{
    const int gridWidth = std::max(2, width / cell + 2);
    const int gridHeight = std::max(2, height / cell + 2);
    QImage grid(gridWidth, gridHeight, QImage::Format_RGB32);
    for (int y = 0; y < gridHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(grid.scanLine(y));
        for (int x = 0; x < gridWidth; ++x) {
            const int base = int(random.bounded(256u));
            // Mostly luminance with a little colour, as in real texture.
            line[x] = qRgb(std::clamp(base + int(random.bounded(41u)) - 20, 0, 255), base,
                           std::clamp(base + int(random.bounded(41u)) - 20, 0, 255));
        }
    }
    return grid.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

inline quint32 xorshift(quint32 &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

inline void appendLittle16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

inline void appendLittle32(QByteArray &bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

struct IfdEntry
{
    quint16 tag = 0;
    quint16 type = 0; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED
    quint32 count = 0;
    QByteArray value; // little-endian, as stored
};

inline IfdEntry ascii(quint16 tag, const char *text)
{
    QByteArray value(text);
    value.append('\0');
    return {tag, 2, quint32(value.size()), value};
}

inline IfdEntry shortValue(quint16 tag, quint16 number)
{
    QByteArray value;
    appendLittle16(value, number);
    return {tag, 3, 1, value};
}

inline IfdEntry longValue(quint16 tag, quint32 number)
{
    QByteArray value;
    appendLittle32(value, number);
    return {tag, 4, 1, value};
}

inline IfdEntry rational(quint16 tag, quint32 numerator, quint32 denominator)
{
    QByteArray value;
    appendLittle32(value, numerator);
    appendLittle32(value, denominator);
    return {tag, 5, 1, value};
}

// One directory at TIFF offset `start`, with the values that do not fit in an entry after it.
inline QByteArray directory(const std::vector<IfdEntry> &entries, quint32 start)
{
    QByteArray table;
    QByteArray data;
    const quint32 dataStart = start + 2 + 12 * quint32(entries.size()) + 4;
    appendLittle16(table, quint16(entries.size()));
    for (const IfdEntry &entry : entries) {
        appendLittle16(table, entry.tag);
        appendLittle16(table, entry.type);
        appendLittle32(table, entry.count);
        if (entry.value.size() <= 4) {
            table.append(entry.value);
            table.append(QByteArray(4 - entry.value.size(), '\0'));
        } else {
            appendLittle32(table, dataStart + quint32(data.size()));
            data.append(entry.value);
            if (data.size() % 2)
                data.append('\0');
        }
    }
    appendLittle32(table, 0); // no next directory
    return table + data;
}

} // namespace Detail

// A camera-like EXIF block for APP1 ("Exif\0\0" and a little-endian TIFF structure): make,
// model, orientation 1, resolution, dates, exposure, aperture, ISO, focal length, lens, and a
// maker note of the size cameras write.
inline QByteArray cameraExif()
{
    using namespace Detail;
    const std::vector<IfdEntry> exifEntries = {
        rational(0x829A, 1, 250), // ExposureTime
        rational(0x829D, 28, 10), // FNumber
        shortValue(0x8827, 400), // ISO
        ascii(0x9003, "2024:06:01 18:30:12"), // DateTimeOriginal
        ascii(0x9004, "2024:06:01 18:30:12"), // DateTimeDigitized
        rational(0x920A, 50, 1), // FocalLength
        {0x927C, 7, 16384, QByteArray(16384, '\x5A')}, // MakerNote
        ascii(0xA434, "RF50mm F1.8 STM"), // LensModel
    };
    auto ifd0Entries = [](quint32 exifOffset) {
        return std::vector<IfdEntry>{
            ascii(0x010F, "Canon"),
            ascii(0x0110, "Canon EOS R6"),
            shortValue(0x0112, 1),
            rational(0x011A, 72, 1),
            rational(0x011B, 72, 1),
            shortValue(0x0128, 2),
            ascii(0x0131, "Firmware Version 1.8.1"),
            ascii(0x0132, "2024:06:01 18:30:12"),
            longValue(0x8769, exifOffset),
        };
    };
    const quint32 exifOffset = 8 + quint32(directory(ifd0Entries(0), 8).size());
    QByteArray tiff("II*\0", 4);
    appendLittle32(tiff, 8);
    tiff.append(directory(ifd0Entries(exifOffset), 8));
    tiff.append(directory(exifEntries, exifOffset));
    return QByteArray("Exif\0\0", 6) + tiff;
}

// A landscape-like picture of `width` × `height`; the same seed gives the same picture.
inline RgbImage makePhotographicRgb(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    const QImage large = Detail::smoothNoiseLayer(width, height, 400, random);
    const QImage medium = Detail::smoothNoiseLayer(width, height, 40, random);
    const QImage fine = Detail::smoothNoiseLayer(width, height, 3, random);

    // Hard edges: a few shapes over the blotches, as buildings and branches give.
    QImage edges(width, height, QImage::Format_ARGB32_Premultiplied);
    edges.fill(Qt::transparent);
    {
        QPainter painter(&edges);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 24; ++i) {
            painter.setBrush(QColor(int(random.bounded(256u)), int(random.bounded(256u)), int(random.bounded(256u)),
                                    90 + int(random.bounded(100u))));
            const QRectF box(random.bounded(width), random.bounded(height), width * (0.02 + random.bounded(0.2)),
                             height * (0.02 + random.bounded(0.2)));
            if (i % 2)
                painter.drawEllipse(box);
            else
                painter.drawRect(box);
        }
    }

    RgbImage result{width, height, std::vector<unsigned char>(size_t(width) * size_t(height) * 3)};
    quint32 state = seed * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(large.constScanLine(y));
        const auto *m = reinterpret_cast<const QRgb *>(medium.constScanLine(y));
        const auto *f = reinterpret_cast<const QRgb *>(fine.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(edges.constScanLine(y));
        unsigned char *out = result.pixels.data() + size_t(y) * size_t(width) * 3;
        // Sky above, ground below, a warm light from the left.
        const int skyRed = 90 + 100 * y / height;
        const int skyGreen = 130 + 40 * y / height;
        const int skyBlue = 210 - 120 * y / height;
        for (int x = 0; x < width; ++x) {
            const int light = 30 - 60 * x / width;
            const int noise = int(Detail::xorshift(state) % 17u) - 8;
            const int channels[3] = {
                skyRed + light + (qRed(l[x]) - 128) / 2 + (qRed(m[x]) - 128) * 2 / 5 + (qRed(f[x]) - 128) * 2 / 5,
                skyGreen + light / 2 + (qGreen(l[x]) - 128) / 2 + (qGreen(m[x]) - 128) * 2 / 5
                    + (qGreen(f[x]) - 128) * 2 / 5,
                skyBlue + (qBlue(l[x]) - 128) / 2 + (qBlue(m[x]) - 128) * 2 / 5 + (qBlue(f[x]) - 128) * 2 / 5,
            };
            const int alpha = qAlpha(e[x]);
            const int shape[3] = {qRed(e[x]), qGreen(e[x]), qBlue(e[x])};
            for (int c = 0; c < 3; ++c) {
                // The shapes are premultiplied: over the background they keep its texture.
                const int value = shape[c] + channels[c] * (255 - alpha) / 255 + noise;
                out[3 * x + c] = static_cast<unsigned char>(std::clamp(value, 0, 255));
            }
        }
    }
    return result;
}

// The same picture as makePhotographicRgb, opaque RGBA8888 premultiplied as a decode hands it over.
inline QImage makePhotographicImage(int width, int height, quint32 seed)
{
    const RgbImage rgb = makePhotographicRgb(width, height, seed);
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const unsigned char *in = rgb.pixels.data() + size_t(y) * size_t(width) * 3;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    return image;
}

// `image` as a baseline JPEG at `quality` (1–100), 4:2:0, with `exif` (the APP1 payload,
// "Exif\0\0" first) when not empty. Empty on failure.
// `restartRows`: a restart marker every so many MCU rows, as cameras and `cjpeg -restart` write
// them (0: none).
inline QByteArray encodeJpeg(const RgbImage &image, int quality, const QByteArray &exif, int restartRows = 0)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.write_JFIF_header = FALSE;
    info.restart_in_rows = restartRows;
    jpeg_start_compress(&info, TRUE);
    if (!exif.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()),
                          unsigned(exif.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + size_t(info.next_scanline) * size_t(image.width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray result(reinterpret_cast<const char *>(buffer), qsizetype(length));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

// Writes a photo-like JPEG of `width` × `height` to `path`; false when the file cannot be written.
inline bool writePhotographicJpeg(const QString &path, int width, int height, int quality, quint32 seed,
                                  int restartRows = 0)
{
    const QByteArray jpeg = encodeJpeg(makePhotographicRgb(width, height, seed), quality, cameraExif(), restartRows);
    QFile file(path);
    return !jpeg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

// The whole file at `path`, read with one plain stdio read into an uninitialised buffer, as the
// product reads it; empty when it cannot be read.
inline QByteArray readFile(const char *path)
{
    QByteArray bytes;
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes = QByteArray(qsizetype(length), Qt::Uninitialized);
            if (std::fread(bytes.data(), 1, size_t(bytes.size()), file) != size_t(bytes.size()))
                bytes.clear();
        }
    }
    std::fclose(file);
    return bytes;
}

} // namespace TessaryBench
