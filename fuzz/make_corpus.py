#!/usr/bin/env python3
"""Writes the seed corpus of the loader's fuzz targets into fuzz/corpus/<format>/.

Tiny images (a few hundred bytes to a few KB) in the codings and with the metadata the loader
meets in real files: EXIF with every orientation the decoders handle, XMP and IPTC, ICC
profiles, grey, CMYK, 16-bit, palette, interlaced, tiled and multi-page images. The output is
checked in; run this again (it needs ImageMagick's /usr/bin/convert with HEIC support) only to
change the seeds. Other files in the corpus are inputs the fuzzer found that once cost too much:
they stay as regression seeds and are left alone here, as do the two JPEGs with restart markers
(restart-every-*.jpg, written by libjpeg) that lead the export's decode into its bands.
"""

import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
CONVERT = "/usr/bin/convert"


def ifd(entries, start):
    """One little-endian TIFF directory at offset `start`, its long values after it."""
    table = struct.pack("<H", len(entries))
    data = b""
    data_start = start + 2 + 12 * len(entries) + 4
    for tag, kind, count, value in sorted(entries):
        table += struct.pack("<HHI", tag, kind, count)
        if len(value) <= 4:
            table += value.ljust(4, b"\0")
        else:
            table += struct.pack("<I", data_start + len(data))
            data += value + (b"\0" if len(value) % 2 else b"")
    return table + struct.pack("<I", 0) + data


def ascii_entry(tag, text):
    value = text.encode() + b"\0"
    return (tag, 2, len(value), value)


def short_entry(tag, number):
    return (tag, 3, 1, struct.pack("<H", number))


def rational_entry(tag, numerator, denominator):
    return (tag, 5, 1, struct.pack("<II", numerator, denominator))


def exif_tiff(orientation):
    """A TIFF structure with camera facts in IFD0 and the EXIF sub-directory."""
    exif_entries = [
        rational_entry(0x829A, 1, 125),
        rational_entry(0x829D, 40, 10),
        short_entry(0x8827, 800),
        ascii_entry(0x9003, "2023:05:17 09:41:00"),
        (0x9201, 10, 1, struct.pack("<ii", -3, 1)),  # ShutterSpeedValue, signed
        rational_entry(0x920A, 35, 1),
        ascii_entry(0xA434, "35mm F1.4"),
    ]

    def ifd0(exif_offset):
        return [
            ascii_entry(0x010F, "Maker"),
            ascii_entry(0x0110, "Model X"),
            short_entry(0x0112, orientation),
            (0x8769, 4, 1, struct.pack("<I", exif_offset)),
        ]

    exif_offset = 8 + len(ifd(ifd0(0), 8))
    return b"II*\0" + struct.pack("<I", 8) + ifd(ifd0(exif_offset), 8) + ifd(exif_entries, exif_offset)


XMP = (
    b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
    b'<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="http://ns.adobe.com/xap/1.0/">'
    b"<dc:creator><rdf:Seq><rdf:li>A. Person</rdf:li></rdf:Seq></dc:creator>"
    b'<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Title</rdf:li></rdf:Alt></dc:title>'
    b"<xmp:Rating>4</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>"
)


def iptc_app13():
    records = b"\x1c\x02\x00\x00\x02\x00\x04" + b"\x1c\x02\x74\x00\x05(c) A" + b"\x1c\x02\x78\x00\x07Caption"
    block = b"8BIM\x04\x04\x00\x00" + struct.pack(">I", len(records)) + records
    return b"Photoshop 3.0\0" + block


def segment(marker, payload):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload


def with_jpeg_segments(jpeg, segments):
    """`jpeg` with `segments` right after SOI (and any JFIF APP0 dropped)."""
    assert jpeg[:2] == b"\xff\xd8"
    rest = jpeg[2:]
    if rest[:2] == b"\xff\xe0":
        rest = rest[2 + struct.unpack(">H", rest[2:4])[0]:]
    return b"\xff\xd8" + b"".join(segments) + rest


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def with_png_chunks(png, chunks):
    """`png` with `chunks` after IHDR."""
    ihdr_end = 8 + 12 + struct.unpack(">I", png[8:12])[0]
    return png[:ihdr_end] + b"".join(chunks) + png[ihdr_end:]


class HeifError(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int), ("subcode", ctypes.c_int), ("message", ctypes.c_char_p)]


def encode_heic(width, height, exif, quality=20):
    """A HEIC of a colour ramp with `exif` (a TIFF structure) on its image, encoded by libheif.

    libheif cannot write back a file it has read, so the image is encoded here from pixels.
    """
    heif = ctypes.CDLL("libheif.so.1")
    for name in ("heif_context_get_encoder_for_format", "heif_encoder_set_lossy_quality", "heif_image_create",
                 "heif_image_add_plane", "heif_context_encode_image", "heif_context_add_exif_metadata",
                 "heif_context_write_to_file"):
        getattr(heif, name).restype = HeifError
    heif.heif_context_alloc.restype = ctypes.c_void_p
    heif.heif_image_get_plane.restype = ctypes.POINTER(ctypes.c_uint8)
    context = ctypes.c_void_p(heif.heif_context_alloc())
    encoder = ctypes.c_void_p()
    image = ctypes.c_void_p()
    handle = ctypes.c_void_p()
    stride = ctypes.c_int()

    def check(error):
        if error.code != 0:
            raise RuntimeError(error.message.decode())

    check(heif.heif_context_get_encoder_for_format(context, 1, ctypes.byref(encoder)))  # HEVC
    check(heif.heif_encoder_set_lossy_quality(encoder, quality))
    check(heif.heif_image_create(width, height, 1, 10, ctypes.byref(image)))  # RGB, interleaved RGB
    check(heif.heif_image_add_plane(image, 10, width, height, 8))  # the interleaved channel
    plane = heif.heif_image_get_plane(image, 10, ctypes.byref(stride))
    for y in range(height):
        for x in range(width):
            offset = y * stride.value + 3 * x
            plane[offset], plane[offset + 1], plane[offset + 2] = 4 * x % 256, 4 * y % 256, (x * y) % 256
    check(heif.heif_context_encode_image(context, image, encoder, None, ctypes.byref(handle)))
    check(heif.heif_context_add_exif_metadata(context, handle, exif, ctypes.c_int(len(exif))))
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.heic")
        check(heif.heif_context_write_to_file(context, out.encode()))
        with open(out, "rb") as handle_file:
            return handle_file.read()


def convert(arguments, suffix):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out" + suffix)
        subprocess.run([CONVERT, *arguments, out], check=True)
        with open(out, "rb") as handle:
            return handle.read()


def write(format_name, name, data):
    folder = os.path.join(ROOT, format_name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as handle:
        handle.write(data)
    print(f"{format_name}/{name}: {len(data)} bytes")


def main():
    picture = ["-size", "24x16", "gradient:red-blue", "-swirl", "90", "-strip", "-depth", "8"]
    square = ["-seed", "7", "-size", "16x16", "plasma:fractal", "-strip", "-depth", "8"]

    # JPEG: baseline with every piece of metadata, each turning orientation, progressive, grey,
    # CMYK (Adobe, inverted), restart markers, 4:4:4.
    base = convert([*picture, "-quality", "60", "-sampling-factor", "2x2"], ".jpg")
    write("jpeg", "exif-xmp-iptc.jpg", with_jpeg_segments(base, [
        segment(0xE1, b"Exif\0\0" + exif_tiff(6)),
        segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + XMP),
        segment(0xED, iptc_app13()),
    ]))
    for orientation in (3, 5, 8):
        write("jpeg", f"orientation-{orientation}.jpg",
              with_jpeg_segments(base, [segment(0xE1, b"Exif\0\0" + exif_tiff(orientation))]))
    write("jpeg", "progressive.jpg", convert([*picture, "-quality", "50", "-interlace", "JPEG"], ".jpg"))
    write("jpeg", "grey.jpg", convert([*square, "-colorspace", "Gray", "-quality", "50"], ".jpg"))
    write("jpeg", "cmyk.jpg", convert([*square, "-colorspace", "CMYK", "-quality", "50"], ".jpg"))
    write("jpeg", "restart-444.jpg",
          convert([*picture, "-quality", "50", "-sampling-factor", "1x1", "-define", "jpeg:restart-interval=1"], ".jpg"))

    # PNG: RGBA with eXIf and iTXt XMP, 16-bit, palette with transparency, grey with alpha,
    # interlaced, and one with an sRGB chunk.
    rgba = convert([*square, "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel",
                    "-define", "png:color-type=6"], ".png")
    write("png", "rgba-exif-xmp.png", with_png_chunks(rgba, [
        png_chunk(b"eXIf", exif_tiff(8)),
        png_chunk(b"iTXt", b"XML:com.adobe.xmp\0\0\0\0\0" + XMP),
    ]))
    write("png", "rgb16.png", convert([*square, "-depth", "16", "-define", "png:color-type=2", "-define", "png:bit-depth=16"], ".png"))
    write("png", "palette.png", convert([*square, "-colors", "8", "-transparent", "black", "-type", "PaletteAlpha"],
                                        ".png"))
    write("png", "grey-alpha.png", convert([*square, "-colorspace", "Gray", "-alpha", "set", "-define",
                                            "png:color-type=4"], ".png"))
    write("png", "interlaced.png", convert([*picture, "-interlace", "PNG"], ".png"))
    srgb = convert([*square, "-define", "png:color-type=2"], ".png")
    write("png", "srgb-chunk.png", with_png_chunks(srgb, [png_chunk(b"sRGB", b"\0")]))

    # TIFF: uncompressed RGB with an orientation, LZW with a predictor, 16-bit grey with
    # deflate, tiled, RGBA (associated alpha), CMYK, a JPEG-coded one, two pages, big-endian.
    write("tiff", "rgb-orientation.tif", convert([*picture, "-orient", "RightTop", "-compress", "None"], ".tif"))
    write("tiff", "lzw-predictor.tif", convert([*picture, "-compress", "LZW", "-define", "tiff:predictor=2"], ".tif"))
    write("tiff", "grey16-zip.tif", convert([*square, "-colorspace", "Gray", "-depth", "16", "-compress", "Zip"], ".tif"))
    write("tiff", "tiled.tif", convert([*picture, "-define", "tiff:tile-geometry=16x16", "-compress", "Zip"], ".tif"))
    write("tiff", "rgba.tif", convert([*square, "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%",
                                       "+channel", "-define", "tiff:alpha=associated", "-compress", "None"], ".tif"))
    write("tiff", "cmyk.tif", convert([*square, "-colorspace", "CMYK", "-compress", "None"], ".tif"))
    write("tiff", "jpeg-coded.tif", convert([*picture, "-compress", "JPEG", "-quality", "50"], ".tif"))
    write("tiff", "two-pages.tif", convert([*square, *square, "-compress", "None"], ".tif"))
    write("tiff", "big-endian.tif", convert([*square, "-endian", "MSB", "-compress", "None"], ".tif"))

    # HEIC: one small image with EXIF, one with alpha.
    write("heic", "small-exif.heic", encode_heic(64, 48, exif_tiff(6)))
    write("heic", "alpha.heic", convert(["-size", "64x64", "radial-gradient:white-none", "-strip", "-quality", "20"],
                                        ".heic"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
