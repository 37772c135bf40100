#!/usr/bin/env python3
"""Draws the toolbar's seven pictures and the window icon as PNG files in this folder, and the window
icon at the icon theme's sizes (hicolor/, PNG and SVG) for the installed program.

Plain Python (zlib and struct only): each picture is a list of filled shapes, rasterised with 4 x 4
samples per pixel. Run it again after changing a picture; the program carries the PNG files as Qt
resources (toolbar_pictures.qrc).
"""
import math
import os
import struct
import zlib

SAMPLES = 4


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def fill(self, inside, color, alpha=1.0):
        """Paints colour over every part of the canvas where inside(x, y) holds."""
        r, g, b = color
        for py in range(self.height):
            for px in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (SAMPLES * SAMPLES)
                dr, dg, db, da = self.pixels[py][px]
                out = a + da * (1 - a)
                mix = lambda s, d: (s * a + d * da * (1 - a)) / out
                self.pixels[py][px] = (mix(r, dr), mix(g, dg), mix(b, db), out)

    def fill_pixels(self, color_at):
        """Paints colour_at(px, py) (r, g, b) or None, pixel by pixel."""
        for py in range(self.height):
            for px in range(self.width):
                c = color_at(px, py)
                if c is not None:
                    self.pixels[py][px] = (c[0], c[1], c[2], 1.0)

    def save(self, path):
        rows = b""
        for row in self.pixels:
            rows += b"\x00" + b"".join(
                bytes([round(r), round(g), round(b), round(a * 255)]) for r, g, b, a in row)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (0, 2, 4))


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def line(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2
    return inside


def outline(points, width):
    edges = [line(*points[i], *points[(i + 1) % len(points)], width) for i in range(len(points))]
    return lambda x, y: any(e(x, y) for e in edges)


def arc(cx, cy, r, width, start, end):
    """A ring between two angles in degrees (0 to the right, counter-clockwise, y down)."""
    def inside(x, y):
        angle = math.degrees(math.atan2(cy - y, x - cx))
        return start <= angle <= end and abs(math.hypot(x - cx, y - cy) - r) <= width / 2
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


INK = rgb("3a2a10")
DARK = rgb("202830")


def draw_open():
    c = Canvas(16, 15)
    back = [(0.5, 2.5), (5.5, 2.5), (7, 4), (13.5, 4), (13.5, 12.5), (0.5, 12.5)]
    c.fill(polygon(*back), rgb("e0a82e"))
    c.fill(outline(back, 1), INK)
    sheet = [(3, 5.5), (12, 5.5), (12, 10), (3, 10)]
    c.fill(polygon(*sheet), rgb("ffffff"))
    c.fill(outline(sheet, 0.8), rgb("9098a0"))
    front = [(3.2, 7), (15.5, 7), (13, 12.5), (0.5, 12.5)]
    c.fill(polygon(*front), rgb("fbd45a"))
    c.fill(outline(front, 1), INK)
    return c


def draw_paste():
    c = Canvas(16, 16)
    board = [(1.5, 2.5), (12.5, 2.5), (12.5, 15), (1.5, 15)]
    c.fill(polygon(*board), rgb("b07a3c"))
    c.fill(outline(board, 1), INK)
    c.fill(rect(4.5, 1, 9.5, 4), rgb("a0a8b0"))
    c.fill(outline([(4.5, 1), (9.5, 1), (9.5, 4), (4.5, 4)], 0.9), DARK)
    paper = [(6, 6), (15, 6), (15, 15.2), (6, 15.2)]
    c.fill(polygon(*paper), rgb("ffffff"))
    c.fill(outline(paper, 0.9), rgb("40484f"))
    for y in (8.5, 10.5, 12.5):
        c.fill(rect(7.5, y - 0.45, 13.5, y + 0.45), rgb("2050c0"))
    return c


def draw_speak():
    c = Canvas(16, 16)
    body = [(1, 5.5), (4, 5.5), (8.5, 1.5), (8.5, 14.5), (4, 10.5), (1, 10.5)]
    c.fill(polygon(*body), rgb("3070d0"))
    c.fill(outline(body, 1), rgb("10285a"))
    c.fill(arc(9, 8, 2.6, 1.6, -60, 60), rgb("0a8a30"))
    c.fill(arc(9, 8, 5.3, 1.6, -55, 55), rgb("0a8a30"))
    return c


def draw_stop():
    c = Canvas(16, 16)
    r = 6.6
    octagon = [(8 + r * math.cos(math.radians(22.5 + 45 * i)), 8 + r * math.sin(math.radians(22.5 + 45 * i)))
               for i in range(8)]
    c.fill(polygon(*octagon), rgb("d42020"))
    c.fill(outline(octagon, 1), rgb("6a0808"))
    c.fill(rect(4.5, 6.8, 11.5, 9.2), rgb("ffffff"))
    return c


def draw_find():
    c = Canvas(16, 16)
    c.fill(ellipse(6.5, 6.5, 4.6, 4.6), rgb("cfe8ff"))
    c.fill(ellipse(5.4, 5.2, 1.6, 1.2), rgb("ffffff"))
    c.fill(ring(6.5, 6.5, 4.6, 1.6), rgb("303840"))
    c.fill(line(10, 10, 14.3, 14.3, 2.8), rgb("6a4420"))
    c.fill(line(10, 10, 11.3, 11.3, 1.8), rgb("303840"))
    return c


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return (r * 255, g * 255, b * 255)


def draw_back_color():
    c = Canvas(17, 17)
    # A page whose background is a colour field: hue across, light to full down.
    def field(px, py):
        if 2 <= px <= 14 and 2 <= py <= 14:
            return hsv((px - 2) / 13, 0.25 + 0.75 * (py - 2) / 12, 1.0 - 0.15 * (py - 2) / 12)
        return None
    c.fill_pixels(field)
    c.fill(outline([(1.5, 1.5), (15.5, 1.5), (15.5, 15.5), (1.5, 15.5)], 1), DARK)
    c.fill(rect(5, 7, 12, 10), rgb("ffffff"), 0.9)
    c.fill(outline([(5, 7), (12, 7), (12, 10), (5, 10)], 0.7), DARK)
    c.fill(rect(6.3, 8.1, 10.7, 8.9), DARK)
    return c


def draw_font():
    c = Canvas(17, 17)
    # A serif capital A over a colour bar.
    c.fill(polygon((7.2, 1.2), (9.8, 1.2), (14.6, 12.5), (12.2, 12.5), (8.5, 3.8), (4.8, 12.5), (2.4, 12.5)),
           rgb("182878"))
    c.fill(rect(5.4, 8.2, 11.6, 9.6), rgb("182878"))
    c.fill(rect(1.2, 11.6, 6.4, 12.9), rgb("182878"))
    c.fill(rect(10.6, 11.6, 15.8, 12.9), rgb("182878"))
    c.fill_pixels(lambda px, py: hsv(px / 17, 0.9, 0.9) if 14 <= py <= 15 and 1 <= px <= 15 else None)
    return c


def draw_window_icon(size=32):
    c = Canvas(size, size)
    k = size / 32
    # Strokes keep at least most of a pixel at the small sizes, or they fade into the pages.
    w = lambda width: max(width * k, min(width, 0.9))
    # An open book with sound going out of it.
    left = [(2 * k, 9 * k), (10 * k, 7.5 * k), (16 * k, 10 * k), (16 * k, 27 * k), (10 * k, 24.5 * k),
            (2 * k, 26 * k)]
    right = [(16 * k, 10 * k), (22 * k, 7.5 * k), (30 * k, 9 * k), (30 * k, 26 * k), (22 * k, 24.5 * k),
             (16 * k, 27 * k)]
    c.fill(polygon(*left), rgb("fffaf0"))
    c.fill(polygon(*right), rgb("f4ecd8"))
    c.fill(outline(left, w(1.2)), rgb("5a3a18"))
    c.fill(outline(right, w(1.2)), rgb("5a3a18"))
    for i in range(4):
        y = 12.5 + 3 * i
        c.fill(line(4.5 * k, y * k, 13.5 * k, (y + 0.8) * k, w(0.9)), rgb("8090a8"))
        c.fill(line(18.5 * k, (y + 0.8) * k, 27.5 * k, y * k, w(0.9)), rgb("8090a8"))
    c.fill(arc(16 * k, 8.5 * k, 3.5 * k, w(1.8), 25, 155), rgb("10a040"))
    c.fill(arc(16 * k, 8.5 * k, 7 * k, w(1.8), 30, 150), rgb("10a040"))
    c.fill(ellipse(16 * k, 8.5 * k, 1.3 * k, 1.3 * k), rgb("10a040"))
    return c


def window_icon_svg():
    """The window icon's shapes as SVG, for the icon theme's scalable size."""
    def point(r, angle):
        return 16 + r * math.cos(math.radians(angle)), 8.5 - r * math.sin(math.radians(angle))

    def arc_path(r, start, end):
        (x0, y0), (x1, y1) = point(r, end), point(r, start)
        return "M%.3f %.3fA%g %g 0 0 1 %.3f %.3f" % (x0, y0, r, r, x1, y1)

    left = "2,9 10,7.5 16,10 16,27 10,24.5 2,26"
    right = "16,10 22,7.5 30,9 30,26 22,24.5 16,27"
    lines = []
    for i in range(4):
        y = 12.5 + 3 * i
        lines.append('<line x1="4.5" y1="%g" x2="13.5" y2="%g"/>' % (y, y + 0.8))
        lines.append('<line x1="18.5" y1="%g" x2="27.5" y2="%g"/>' % (y + 0.8, y))
    return """<?xml version="1.0" encoding="UTF-8"?>
<!-- The window icon as drawn by draw_icons.py: an open book with sound going out of it. -->
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <polygon points="%s" fill="#fffaf0"/>
  <polygon points="%s" fill="#f4ecd8"/>
  <g fill="none" stroke="#5a3a18" stroke-width="1.2" stroke-linejoin="round" stroke-linecap="round">
    <polygon points="%s"/>
    <polygon points="%s"/>
  </g>
  <g stroke="#8090a8" stroke-width="0.9" stroke-linecap="round">
    %s
  </g>
  <g fill="none" stroke="#10a040" stroke-width="1.8">
    <path d="%s"/>
    <path d="%s"/>
  </g>
  <circle cx="16" cy="8.5" r="1.3" fill="#10a040"/>
</svg>
""" % (left, right, left, right, "\n    ".join(lines), arc_path(3.5, 25, 155), arc_path(7, 30, 150))


# The desktop's icon theme wants the window icon at these sizes (hicolor/<size>x<size>/apps).
THEME_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


PICTURES = [
    ("open.png", draw_open),
    ("paste.png", draw_paste),
    ("speak.png", draw_speak),
    ("stop.png", draw_stop),
    ("find.png", draw_find),
    ("back_color.png", draw_back_color),
    ("font.png", draw_font),
    ("vocalibrum.png", draw_window_icon),
]

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in PICTURES:
        draw().save(os.path.join(here, name))
        print(name)
    for size in THEME_SIZES:
        folder = os.path.join(here, "hicolor", "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        draw_window_icon(size).save(os.path.join(folder, "vocalibrum.png"))
        print(folder)
    os.makedirs(os.path.join(here, "hicolor", "scalable"), exist_ok=True)
    with open(os.path.join(here, "hicolor", "scalable", "vocalibrum.svg"), "w") as svg:
        svg.write(window_icon_svg())
