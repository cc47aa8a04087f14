#!/usr/bin/env python3
"""Draws Kelvaro's artwork and writes it into src/ui/art/.

    python3 tools/make_art.py

Writes:
  kelvaro.ico           the program icon: a blue rounded square with a white
                        speaker, its sound waves and a small clock, as
                        32-bit RGBA images with alpha (256, 64, 48, 40, 32,
                        24, 20 and 16 pixels square, PNG entries);
  close_*.png           the close button: red square, white disc, red cross;
  minimize_*.png        the minimize button: orange square, white disc, red bar;
  homepage_*.png        the homepage button: orange square, white disc, red "?";
                        each as an RGBA PNG (8 bits per channel), in a normal
                        and a hover version, 30x30 for 100 % and drawn anew for
                        the display scales 125, 150, 175 and 200 % (38, 45, 53
                        and 60 pixels; files named *_125.png and so on).

Shapes are signed distance functions in pixel units (negative inside) and are
drawn with 8x8 supersampling at their edges, so outlines are anti-aliased and
everything outside the rounded squares stays fully transparent. Only the
standard library is used and the output is the same bytes on every run.
"""

import math
import os
import struct
import zlib

SAMPLES = 8  # supersamples per axis at shape edges

# ---------------------------------------------------------------- shapes ----


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def round_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sdf


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sdf(x, y):
        px, py = x - ax, y - ay
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, (px * dx + py * dy) / length2))
        return math.hypot(px - t * dx, py - t * dy) - r
    return sdf


def arc(cx, cy, radius, start_deg, end_deg, r):
    """A stroke of half-width r along a circle, with round caps.

    Angles are in degrees with y pointing down (90 is straight down), and the
    stroke runs from start_deg up to end_deg (end_deg > start_deg)."""
    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    span = a1 - a0
    caps = [(cx + radius * math.cos(a), cy + radius * math.sin(a)) for a in (a0, a1)]

    def sdf(x, y):
        a = (math.atan2(y - cy, x - cx) - a0) % (2 * math.pi)
        if a <= span:
            return abs(math.hypot(x - cx, y - cy) - radius) - r
        return min(math.hypot(x - px, y - py) for px, py in caps) - r
    return sdf


def polygon(points, rounding=0.0):
    """A convex or concave polygon, its corners rounded by `rounding`."""
    n = len(points)

    def sdf(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - t * ex, wy - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return (-best if inside else best) - rounding
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def offset(shape, by):
    return lambda x, y: shape(x, y) - by


def outward_normal(shape, x, y, eps=0.05):
    gx = shape(x + eps, y) - shape(x - eps, y)
    gy = shape(x, y + eps) - shape(x, y - eps)
    g = math.hypot(gx, gy) or 1.0
    return gx / g, gy / g


# --------------------------------------------------------------- colours ----


def rgb(hex_text, alpha=1.0):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255, alpha)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def smoothstep(e0, e1, v):
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def solid(colour):
    return lambda x, y: colour


def vertical(y0, top, y1, bottom):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


WHITE = rgb("#FFFFFF")
BLACK = rgb("#000000")

# light falls from the upper left
LIGHT = (-1 / math.sqrt(2), -1 / math.sqrt(2))


def bevelled(shape, fill, width, strength):
    """`fill` with a chamfered rim of `width` pixels inside `shape`'s edge:
    the rim faces away from the centre and is lit from the upper left."""
    def colour(x, y):
        base = fill(x, y)
        depth = -shape(x, y)
        on_rim = 1.0 - smoothstep(width - 0.6, width + 0.6, depth)
        if on_rim <= 0:
            return base
        nx, ny = outward_normal(shape, x, y)
        lit = nx * LIGHT[0] + ny * LIGHT[1]
        # a thin dark line right at the outer edge keeps the outline crisp
        edge = 1.0 - smoothstep(0.0, 1.0, depth)
        c = mix(base, WHITE if lit > 0 else BLACK, on_rim * strength * abs(lit))
        return mix(c, BLACK, 0.18 * edge)
    return colour


def shaded_rim(shape, fill, width, strength):
    """`fill` darkening smoothly toward `shape`'s edge, a little less on the
    lit upper left than on the lower right."""
    def colour(x, y):
        base = fill(x, y)
        depth = -shape(x, y)
        if depth >= width:
            return base
        t = 1.0 - max(0.0, depth) / width
        nx, ny = outward_normal(shape, x, y)
        lit = nx * LIGHT[0] + ny * LIGHT[1]
        dark = strength * t * t * (1.0 - 0.45 * lit)
        return mix(base, BLACK, dark)
    return colour


def soft_shadow(shape, colour, blur):
    """A blurred copy of `shape` in `colour` (whose alpha is the darkest),
    fading out over `blur` pixels outside the shape."""
    def paint_colour(x, y):
        d = shape(x, y)
        fade = 1.0 - smoothstep(-blur * 0.5, blur, d)
        r, g, b, a = colour
        return (r, g, b, a * fade)
    return offset(shape, blur), paint_colour


# ---------------------------------------------------------------- canvas ----


class Canvas:
    """Premultiplied RGBA floats, row by row from the top. Shapes and colours
    are given in units of which `scale` make one pixel: a picture drawn for a
    display scale is the same drawing on a finer grid of pixels."""

    def __init__(self, size, scale=1.0):
        self.size = size
        self.scale = scale
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (size * size)
        step = 1.0 / SAMPLES
        self.offsets = [((i + 0.5) * step, (j + 0.5) * step)
                        for j in range(SAMPLES) for i in range(SAMPLES)]

    def paint(self, shape, colour):
        """Lays `shape` filled with `colour(x, y)` (straight RGBA) over the
        picture. Pixels well inside or outside the edge take one sample."""
        size = self.size
        s = self.scale
        n = len(self.offsets)
        for py in range(size):
            for px in range(size):
                d = shape((px + 0.5) / s, (py + 0.5) / s) * s  # in pixels
                if d > 0.75:
                    continue
                if d < -0.75:
                    r, g, b, a = colour((px + 0.5) / s, (py + 0.5) / s)
                    sr, sg, sb, sa = r * a, g * a, b * a, a
                else:
                    sr = sg = sb = sa = 0.0
                    for ox, oy in self.offsets:
                        x, y = (px + ox) / s, (py + oy) / s
                        if shape(x, y) <= 0:
                            r, g, b, a = colour(x, y)
                            sr += r * a
                            sg += g * a
                            sb += b * a
                            sa += a
                    if sa == 0:
                        continue
                    sr, sg, sb, sa = sr / n, sg / n, sb / n, sa / n
                k = py * size + px
                dr, dg, db, da = self.pixels[k]
                keep = 1.0 - sa
                self.pixels[k] = (sr + dr * keep, sg + dg * keep,
                                  sb + db * keep, sa + da * keep)

    def rgba_rows(self):
        """Straight 8-bit RGBA, one bytes object per row from the top; fully
        transparent pixels are written as 0,0,0,0."""
        rows = []
        for py in range(self.size):
            row = bytearray()
            for px in range(self.size):
                r, g, b, a = self.pixels[py * self.size + px]
                alpha = round(max(0.0, min(1.0, a)) * 255)
                if alpha == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(round(max(0.0, min(1.0, c / a)) * 255) for c in (r, g, b))
                row.append(alpha)
            rows.append(bytes(row))
        return rows


# ---------------------------------------------------------- file formats ----


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_rows(rows):
    """Each row with the PNG filter (none, sub, up, average or Paeth) that
    leaves the smallest differences, which deflate packs best."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        best = None
        for kind in range(5):
            line = bytearray([kind])
            for i, x in enumerate(row):
                a = row[i - 4] if i >= 4 else 0
                b = prev[i]
                c = prev[i - 4] if i >= 4 else 0
                guess = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
                line.append((x - guess) & 255)
            cost = sum(v if v < 128 else 256 - v for v in line[1:])
            if best is None or cost < best[0]:
                best = (cost, line)
        out += best[1]
        prev = row
    return bytes(out)


def png_bytes(size, rows, filters=False):
    """An 8-bit RGBA PNG. Without `filters` every row has filter type 0 (the
    pictures for 100 %, which keep the bytes they were first made with)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    if filters:
        raw = filtered_rows(rows)
    else:
        raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(images):
    """An ICO image set from (size, rows) pairs, each a PNG entry (which
    Windows reads since Vista; a fifth of a DIB entry's size)."""
    blobs = [png_bytes(size, rows, filters=True) for size, rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    place = 6 + 16 * len(images)
    for (size, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), place)
        place += len(blob)
    return out + b"".join(blobs)


# --------------------------------------------------------------- buttons ----

BUTTON = 30
SQUARE = round_rect(0, 0, BUTTON, BUTTON, 7)
DISC = circle(15, 15, 10.5)

RED_TOP, RED_BOTTOM = rgb("#F2564B"), rgb("#C4261D")
ORANGE_TOP, ORANGE_BOTTOM = rgb("#FFB445"), rgb("#F07C06")
MARK_RED = rgb("#D9281E")

DISC_SHADOW = rgb("#5A1000", 0.35)


def disc_shadow(canvas):
    shadow = lambda x, y: DISC(x, y - 0.8)
    canvas.paint(*soft_shadow(shadow, DISC_SHADOW, 1.6))


def white_disc(canvas):
    canvas.paint(DISC, vertical(4.5, WHITE, 25.5, rgb("#EDEDED")))


CROSS = union(capsule(10.6, 10.6, 19.4, 19.4, 1.55),
              capsule(19.4, 10.6, 10.6, 19.4, 1.55))
BAR = round_rect(9.0, 17.4, 21.0, 20.8, 1.7)
QUESTION = union(arc(15, 11.6, 3.7, 168, 450, 1.35),
                 capsule(15, 15.3, 15, 17.4, 1.35),
                 circle(15, 21.2, 1.55))


def button(fill, mark, shadow=True, size=BUTTON):
    canvas = Canvas(size, size / BUTTON)
    canvas.paint(SQUARE, fill)
    if shadow:
        disc_shadow(canvas)
    white_disc(canvas)
    canvas.paint(mark, solid(MARK_RED))
    return canvas


# The display scales (percent) the buttons are drawn for, and their size at
# each: 30 pixels scaled and rounded as the program scales its form (halves
# away from zero), so 38 at 125 % and 53 at 175 %.
SCALES = (100, 125, 150, 175, 200)


def scaled(pixels, percent):
    return (pixels * percent + 50) // 100


def buttons(size=BUTTON):
    red = vertical(0, RED_TOP, BUTTON, RED_BOTTOM)
    orange = vertical(0, ORANGE_TOP, BUTTON, ORANGE_BOTTOM)
    return {
        "close_normal": button(red, CROSS, size=size),
        "close_hover": button(bevelled(SQUARE, red, 3.0, 0.42), CROSS, size=size),
        "minimize_normal": button(shaded_rim(SQUARE, orange, 3.0, 0.16), BAR, size=size),
        "minimize_hover": button(solid(rgb("#FFA62B")), BAR, shadow=False, size=size),
        "homepage_normal": button(orange, QUESTION, size=size),
        "homepage_hover": button(shaded_rim(SQUARE, orange, 4.0, 0.34), QUESTION, size=size),
    }


# ------------------------------------------------------------------ icon ----

BLUE_TOP, BLUE_BOTTOM = rgb("#4DA6FA"), rgb("#1A5FCC")
HAND_BLUE = rgb("#1A5FCC")


ICON_SIZES = (256, 64, 48, 40, 32, 24, 20, 16)


def icon(size):
    """The program icon drawn on a 64-unit grid scaled to `size` pixels."""
    s = size / 64
    canvas = Canvas(size)
    background = vertical(0, BLUE_TOP, size, BLUE_BOTTOM)
    canvas.paint(round_rect(0, 0, size, size, 13 * s), background)

    # speaker: a box and a cone, with two sound waves to its right
    speaker = polygon([(8 * s, 18 * s), (16 * s, 18 * s), (27 * s, 8 * s),
                       (27 * s, 40 * s), (16 * s, 30 * s), (8 * s, 30 * s)], 1.2 * s)
    canvas.paint(speaker, solid(WHITE))
    waves = union(arc(27 * s, 24 * s, 9 * s, -48, 48, 2.5 * s),
                  arc(27 * s, 24 * s, 17 * s, -50, 50, 2.5 * s))
    canvas.paint(waves, solid(WHITE))

    # clock badge at the lower right, cut out of the waves by a ring of the
    # background colour
    cx, cy, r = 44 * s, 44 * s, 13.5 * s
    canvas.paint(circle(cx, cy, r + 3 * s), background)
    canvas.paint(circle(cx, cy, r), solid(WHITE))
    hands = union(capsule(cx, cy, cx, cy - 8.5 * s, 2 * s),
                  capsule(cx, cy, cx + 6.5 * s, cy, 2 * s))
    canvas.paint(hands, solid(HAND_BLUE))
    return canvas


# ------------------------------------------------------------------ main ----


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    art = os.path.join(root, "src", "ui", "art")
    os.makedirs(art, exist_ok=True)

    def write(name, data):
        with open(os.path.join(art, name), "wb") as f:
            f.write(data)
        print(f"wrote src/ui/art/{name} ({len(data)} bytes)")

    for percent in SCALES:
        size = scaled(BUTTON, percent)
        suffix = "" if percent == 100 else f"_{percent}"
        for name, canvas in buttons(size).items():
            write(f"{name}{suffix}.png", png_bytes(size, canvas.rgba_rows(), filters=percent != 100))
    # 32 and 64 for the window at 100 and 200 %, 40 and 48 at 125 and 150 %,
    # and the small icon of the tray at 100, 125 and 150 % (28 and 32 pixels
    # at 175 and 200 % come from the 32); 256 for Explorer's large and extra
    # large icon views.
    write("kelvaro.ico", ico_bytes([(n, icon(n).rgba_rows()) for n in ICON_SIZES]))


if __name__ == "__main__":
    main()
