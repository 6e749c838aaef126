"""A small PNG reader for the program's screen dumps.

Reads non-interlaced paletted PNGs (colour type 3) with bit depths 1, 2, 4
and 8, undoes the five row filters, and returns the pixels as indices into
the standard 16-colour palette: each pixel's RGB value is looked up, so the
result does not depend on the order in which the file lists its palette.
Standard library only (struct, zlib).
"""

import struct
import zlib

SIGNATURE = b'\x89PNG\r\n\x1a\n'


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa = abs(p - a)
    pb = abs(p - b)
    pc = abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def _unfilter(data, height, stride, bpp):
    """Undo the row filters; returns the raw scanlines, concatenated."""
    out = bytearray(height * stride)
    prior = bytearray(stride)
    pos = 0
    for row in range(height):
        if pos + 1 + stride > len(data):
            raise PngError("image data too short")
        kind = data[pos]
        line = bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 0:
            pass
        elif kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prior[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prior[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upper_left = prior[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prior[i], upper_left)) & 0xFF
        else:
            raise PngError("unknown filter type %d in row %d" % (kind, row))
        out[row * stride:(row + 1) * stride] = line
        prior = line
    return out


def read_indexed_png(path, palette):
    """Read a paletted PNG; returns (width, height, pixels).

    palette: the RGB values (0xRRGGBB) of the colours 0..n-1 that the
    caller counts in.  pixels: a bytearray of those colour numbers, row
    after row.  A pixel whose RGB value is not in `palette` is an error.
    """
    with open(path, 'rb') as stream:
        blob = stream.read()
    if not blob.startswith(SIGNATURE):
        raise PngError("%s: not a PNG file" % path)
    pos = len(SIGNATURE)
    header = None
    file_palette = None
    idat = bytearray()
    while pos + 8 <= len(blob):
        length, kind = struct.unpack('>I4s', blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        crc = blob[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4:
            raise PngError("%s: truncated chunk" % path)
        if struct.unpack('>I', crc)[0] != zlib.crc32(kind + body) & 0xFFFFFFFF:
            raise PngError("%s: bad CRC in %r chunk" % (path, kind))
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            file_palette = [(body[i] << 16) | (body[i + 1] << 8) | body[i + 2]
                            for i in range(0, length - 2, 3)]
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    if header is None:
        raise PngError("%s: no IHDR chunk" % path)
    width, height, depth, colour_type, compression, filtering, interlace = header
    if colour_type != 3 or depth not in (1, 2, 4, 8):
        raise PngError("%s: not a paletted PNG (type %d, depth %d)" % (path, colour_type, depth))
    if compression != 0 or filtering != 0 or interlace != 0:
        raise PngError("%s: unsupported compression, filter method or interlace" % path)
    if file_palette is None:
        raise PngError("%s: no PLTE chunk" % path)

    # File palette entry -> colour number; 0xFF marks an entry that is none
    # of the caller's colours.
    lookup = bytearray([0xFF]) * 256
    for index, rgb in enumerate(file_palette):
        if rgb in palette:
            lookup[index] = palette.index(rgb)

    stride = (width * depth + 7) // 8
    raw = _unfilter(zlib.decompress(bytes(idat)), height, stride, 1)
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    # One table per position in the byte: the index held there, already
    # mapped to the caller's colour number.
    tables = [bytes(lookup[(byte >> (8 - depth * (slot + 1))) & mask] for byte in range(256))
              for slot in range(per_byte)]
    pixels = bytearray(width * height)
    padded = stride * per_byte
    for row in range(height):
        line = raw[row * stride:(row + 1) * stride]
        unpacked = bytearray(padded)
        for slot in range(per_byte):
            unpacked[slot::per_byte] = line.translate(tables[slot])
        pixels[row * width:(row + 1) * width] = unpacked[:width]
    bad = pixels.find(0xFF)
    if bad >= 0:
        raise PngError("%s: pixel (%d, %d) is not one of the %d colours"
                       % (path, bad % width, bad // width, len(palette)))
    return width, height, pixels
