#!/usr/bin/env python3
"""Writes src/controls/toolbar_pictures_data.cpp: the PNG files of this folder as byte arrays, and the
same pictures decoded to 32-bit 0xAARRGGBB pixels, so that the program shows them without decoding."""
import os
import shutil
import struct
import subprocess
import zlib

import draw_icons

here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "..", "..", "src", "controls", "toolbar_pictures_data.cpp")


def decode_png(data):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGBA, non-interlaced PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour == 6 and interlace == 0, "only 8-bit RGBA without interlace"
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 4, [], bytes(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            upper_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = bytes(line)
    return width, height, rows


out = ["// Written by resources/icons/embed.py from the PNG files beside it; do not edit.",
       '#include "controls/toolbar_pictures.h"', "", "#include <QByteArray>", "#include <QImage>", "",
       "namespace ToolbarPictures {", "", "namespace {", ""]
names = [name for name, _ in draw_icons.PICTURES]
sizes = []
for index, name in enumerate(names):
    with open(os.path.join(here, name), "rb") as f:
        data = f.read()
    out.append(f"// {name}")
    out.append(f"const unsigned char kPicture{index}[] = {{")
    for start in range(0, len(data), 16):
        out.append("    " + ", ".join(f"0x{b:02x}" for b in data[start:start + 16]) + ",")
    out.append("};")
    width, height, rows = decode_png(data)
    sizes.append((width, height))
    pixels = [(a << 24) | (r << 16) | (g << 8) | b for row in rows for r, g, b, a in row]
    out.append(f"const uint32_t kPixels{index}[] = {{")
    for start in range(0, len(pixels), 8):
        out.append("    " + ", ".join(f"0x{p:08x}" for p in pixels[start:start + 8]) + ",")
    out.append("};")
    out.append("")
out.append("struct Entry {")
out.append("    const char* name;")
out.append("    const unsigned char* bytes;")
out.append("    int size;")
out.append("    const uint32_t* pixels;")
out.append("    int width;")
out.append("    int height;")
out.append("};")
out.append("")
out.append("const Entry kEntries[] = {")
for index, name in enumerate(names):
    width, height = sizes[index]
    out.append(f'    {{"{name}", kPicture{index}, int(sizeof kPicture{index}), kPixels{index}, {width}, {height}}},')
out.append("};")
out.append("")
out.append("static_assert(sizeof kEntries / sizeof kEntries[0] == Count);")
out.append("")
out.append("} // namespace")
out.append("")
out.append("const char* fileName(int index) {")
out.append('    return index >= 0 && index < Count ? kEntries[index].name : "";')
out.append("}")
out.append("")
out.append("QByteArray data(int index) {")
out.append("    if (index < 0 || index >= Count)")
out.append("        return {};")
out.append("    return QByteArray::fromRawData(reinterpret_cast<const char*>(kEntries[index].bytes), kEntries[index].size);")
out.append("}")
out.append("")
out.append("QImage image(int index) {")
out.append("    if (index < 0 || index >= Count)")
out.append("        return {};")
out.append("    const Entry& entry = kEntries[index];")
out.append("    // Wraps the constant pixels: nothing is copied until the image is changed.")
out.append("    return QImage(reinterpret_cast<const uchar*>(entry.pixels), entry.width, entry.height, entry.width * 4,")
out.append("                  QImage::Format_ARGB32);")
out.append("}")
out.append("")
out.append("} // namespace ToolbarPictures")
with open(target, "w") as f:
    f.write("\n".join(out) + "\n")
if shutil.which("clang-format"):
    subprocess.run(["clang-format", "-i", target], check=True)
print(os.path.normpath(target))
