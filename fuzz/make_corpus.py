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


def encode_heic(width, height, exif=None, quality=20):
    """A HEIC of a colour ramp with `exif` (a TIFF structure, or None) on its image, encoded by libheif.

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
    if exif is not None:
        check(heif.heif_context_add_exif_metadata(context, handle, exif, ctypes.c_int(len(exif))))
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.heic")
        check(heif.heif_context_write_to_file(context, out.encode()))
        with open(out, "rb") as handle_file:
            return handle_file.read()


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", version << 24 | flags) + payload)


def unescaped_bits(unit):
    """The bits of a NAL unit's payload after its two header bytes, emulation prevention removed."""
    bits, zeros = [], 0
    for byte in unit[2:]:
        if zeros >= 2 and byte == 3:
            zeros = 0
            continue
        zeros = zeros + 1 if byte == 0 else 0
        bits.extend((byte >> (7 - i)) & 1 for i in range(8))
    return bits


def escaped_unit(header, bits):
    """A NAL unit of `header` and `bits` (trailing bits added, emulation prevention applied)."""
    bits = bits + [1]
    bits += [0] * (-len(bits) % 8)
    out, zeros = bytearray(header), 0
    for i in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[i:i + 8])), 2)
        if zeros >= 2 and byte <= 3:
            out.append(3)
            zeros = 0
        out.append(byte)
        zeros = zeros + 1 if byte == 0 else 0
    return bytes(out)


def exp_golomb(value):
    coded = bin(value + 1)[2:]
    return [0] * (len(coded) - 1) + [int(bit) for bit in coded]


def sps_coding(unit, width, height):
    """The HEVC sequence parameter set `unit` rewritten to code `width` x `height`, its other
    fields (the conformance window among them) kept bit for bit."""
    bits = unescaped_bits(unit)
    position = 0

    def read(count):
        nonlocal position
        value = int("".join(map(str, bits[position:position + count])) or "0", 2)
        position += count
        return value

    def read_code():
        zeros = 0
        while read(1) == 0:
            zeros += 1
        return (1 << zeros) - 1 + read(zeros)

    read(4)
    sub_layers = read(3)
    read(1)
    read(96)  # general profile, tier and level
    present = [(read(1), read(1)) for _ in range(sub_layers)]
    if sub_layers:
        read(2 * (8 - sub_layers))
    for profile, level in present:
        read(88 * profile + 8 * level)
    read_code()  # sps_seq_parameter_set_id
    if read_code() == 3:  # chroma_format_idc
        read(1)
    size_start = position
    read_code()
    read_code()
    rest = bits[position:]
    while rest and rest[-1] == 0:
        rest.pop()
    return escaped_unit(unit[:2], bits[:size_start] + exp_golomb(width) + exp_golomb(height) + rest[:-1])


def hevc_stream(heic):
    """The decoder configuration NAL units and the image data of a single-image HEIC by libheif."""
    at = heic.index(b"hvcC")
    offset = at + 4 + 22
    units = []
    arrays = heic[offset]
    offset += 1
    for _ in range(arrays):
        count = struct.unpack(">H", heic[offset + 1:offset + 3])[0]
        offset += 3
        for _ in range(count):
            length = struct.unpack(">H", heic[offset:offset + 2])[0]
            units.append(heic[offset + 2:offset + 2 + length])
            offset += 2 + length
    mdat = heic.index(b"mdat")
    size = struct.unpack(">I", heic[mdat - 4:mdat])[0]
    return units, heic[mdat + 4:mdat - 4 + size]


def hvcc(units):
    payload = b"\x01\x01\x60\x00\x00\x00\x90\x00\x00\x00\x00\x00\x5a\xf0\x00\xfc\xfd\xf8\xf8\x00\x00\x0f"
    payload += bytes([len(units)])
    for unit in units:
        payload += bytes([(unit[0] >> 1) & 0x3F]) + struct.pack(">HH", 1, len(unit)) + unit
    return box(b"hvcC", payload)


def ispe(width, height):
    return full_box(b"ispe", 0, 0, struct.pack(">II", width, height))


def heif_file(items, references, primary=1):
    """A HEIF file of `items` (type, data, property boxes, in 'idat'?) with their ids 1, 2, ...;
    `references` are (type, from, [to, ...])."""
    infe = b"".join(full_box(b"infe", 2, 0, struct.pack(">HH", i + 1, 0) + kind + b"\0")
                    for i, (kind, _, _, _) in enumerate(items))
    properties = [prop for (_, _, props, _) in items for prop in props]
    associations, index = b"", 1
    for i, (_, _, props, _) in enumerate(items):
        associations += struct.pack(">HB", i + 1, len(props)) + b"".join(
            struct.pack(">B", index + k) for k in range(len(props)))
        index += len(props)
    iref = b"".join(box(kind, struct.pack(">HH", source, len(to)) + b"".join(struct.pack(">H", t) for t in to))
                    for kind, source, to in references)
    idat = b"".join(data for (_, data, _, in_idat) in items if in_idat)

    def meta(mdat_start):
        locations, media, stored = b"", mdat_start, 0
        for i, (_, data, _, in_idat) in enumerate(items):
            offset = stored if in_idat else media
            locations += struct.pack(">HHHHII", i + 1, 1 if in_idat else 0, 0, 1, offset, len(data))
            if in_idat:
                stored += len(data)
            else:
                media += len(data)
        children = (full_box(b"hdlr", 0, 0, b"\0" * 4 + b"pict" + b"\0" * 13)
                    + full_box(b"pitm", 0, 0, struct.pack(">H", primary))
                    + full_box(b"iinf", 0, 0, struct.pack(">H", len(items)) + infe)
                    + full_box(b"iloc", 1, 0, b"\x44\x00" + struct.pack(">H", len(items)) + locations)
                    + box(b"iprp", box(b"ipco", b"".join(properties))
                          + full_box(b"ipma", 0, 0, struct.pack(">I", len(items)) + associations)))
        if iref:
            children += full_box(b"iref", 0, 0, iref)
        if idat:
            children += box(b"idat", idat)
        return full_box(b"meta", 0, 0, children)

    ftyp = box(b"ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heic")
    start = len(ftyp) + len(meta(0)) + 8
    media = b"".join(data for (_, data, _, in_idat) in items if not in_idat)
    return ftyp + meta(start) + box(b"mdat", media)


def heic_coding_more_than_declared(grid):
    """A 64 x 48 HEIC whose HEVC stream (a real one of 64 x 64 pixels) is rewritten to code
    12488 x 65328: as one image, or as the one tile of a grid, the way libheif writes small images."""
    units, data = hevc_stream(encode_heic(64, 64))
    units = [sps_coding(unit, 12488, 65328) if (unit[0] >> 1) & 0x3F == 33 else unit for unit in units]
    if not grid:
        return heif_file([(b"hvc1", data, [hvcc(units), ispe(64, 48)], False)], [])
    grid_data = bytes([0, 0, 0, 0]) + struct.pack(">HH", 64, 48)
    return heif_file([(b"grid", grid_data, [ispe(64, 48)], True), (b"hvc1", data, [hvcc(units), ispe(64, 64)], False)],
                     [(b"dimg", 1, [2])])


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

    # HEIC: one small image with EXIF, one with alpha; two of 64 x 48 whose stream codes
    # 12488 x 65328, which the loader must refuse before the decoder allocates gigabytes.
    write("heic", "small-exif.heic", encode_heic(64, 48, exif_tiff(6)))
    write("heic", "alpha.heic", convert(["-size", "64x64", "radial-gradient:white-none", "-strip", "-quality", "20"],
                                        ".heic"))
    write("heic", "coding-more-than-declared.heic", heic_coding_more_than_declared(grid=False))
    write("heic", "grid-tile-coding-more-than-declared.heic", heic_coding_more_than_declared(grid=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
