#!/usr/bin/env python3
"""Draws the program's pictures and writes them as PNG files into res/.

Only the standard library is used (zlib for the PNG stream), so the pictures
can be redrawn anywhere:  python3 res/make_pictures.py

Written pictures:
  icon-16.png icon-22.png icon-24.png icon-32.png icon-48.png icon-64.png
  icon-128.png icon-256.png   program icon, in every usual size of the
                              desktop's icon theme
  menu-language.png menu-about.png menu-exit.png menu-help.png
  menu-website.png menu-add-folder.png menu-upgrade.png
  menu-verify.png                      (12 x 12)

The main window's banners are no pictures: the program draws them from shapes
(src/app/Banner.cpp, in the same palette), sharp at every scale and width.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette
NAVY = (22, 44, 92)
DEEP = (14, 30, 66)
TEAL = (24, 128, 140)
GOLD = (232, 178, 48)
GOLD_DARK = (176, 118, 20)
CREAM = (250, 244, 224)
WHITE = (255, 255, 255)
GREY = (90, 96, 110)
GREEN = (40, 150, 80)
RED = (196, 48, 40)


class Canvas:
    """An RGBA canvas drawn at `ss` times the final size and reduced with a box filter."""

    def __init__(self, w, h, ss=4, bg=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        self.px = [list(bg) for _ in range(self.W * self.H)]

    def _blend(self, x, y, rgb, a=1.0):
        if 0 <= x < self.W and 0 <= y < self.H and a > 0:
            p = self.px[y * self.W + x]
            sa = a
            da = p[3] / 255.0
            oa = sa + da * (1 - sa)
            if oa <= 0:
                return
            for i in range(3):
                p[i] = (rgb[i] * sa + p[i] * da * (1 - sa)) / oa
            p[3] = oa * 255.0

    def shape(self, inside, rgb, box=None, a=1.0):
        """Fills every sample point (in final-pixel coordinates) for which inside(x, y) holds."""
        s = self.ss
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for Y in range(max(0, int(y0 * s)), min(self.H, int(math.ceil(y1 * s)))):
            fy = (Y + 0.5) / s
            for X in range(max(0, int(x0 * s)), min(self.W, int(math.ceil(x1 * s)))):
                fx = (X + 0.5) / s
                if inside(fx, fy):
                    self._blend(X, Y, rgb, a)

    def circle(self, cx, cy, r, rgb, a=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, rgb,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), a)

    def ring(self, cx, cy, r, width, rgb, a=1.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            return r - width / 2 <= d <= r + width / 2
        self.shape(inside, rgb, (cx - r - width, cy - r - width, cx + r + width, cy + r + width), a)

    def rect(self, x0, y0, x1, y1, rgb, a=1.0):
        self.shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, rgb, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), a)

    def rounded(self, x0, y0, x1, y1, r, rgb, a=1.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, rgb, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), a)

    def line(self, xa, ya, xb, yb, width, rgb, a=1.0):
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy or 1e-9

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            px, py = xa + t * dx, ya + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        pad = width + 1
        self.shape(inside, rgb, (min(xa, xb) - pad, min(ya, yb) - pad, max(xa, xb) + pad, max(ya, yb) + pad), a)

    def polygon(self, pts, rgb, a=1.0):
        def inside(x, y):
            c = False
            n = len(pts)
            for i in range(n):
                (xi, yi), (xj, yj) = pts[i], pts[(i + 1) % n]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, rgb, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1), a)

    def gradient(self, top_left, bottom_right, horizontal=True):
        for Y in range(self.H):
            for X in range(self.W):
                t = X / (self.W - 1) if horizontal else Y / (self.H - 1)
                rgb = [top_left[i] + (bottom_right[i] - top_left[i]) * t for i in range(3)]
                self.px[Y * self.W + X] = rgb + [255.0]

    def pixels(self):
        s = self.ss
        out = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for Y in range(y * s, y * s + s):
                    for X in range(x * s, x * s + s):
                        p = self.px[Y * self.W + X]
                        a = p[3]
                        acc[0] += p[0] * a
                        acc[1] += p[1] * a
                        acc[2] += p[2] * a
                        acc[3] += a
                n = s * s
                if acc[3] > 0:
                    row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(acc[3] / n)),))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def write_png(path, rows, alpha=True):
    h = len(rows)
    w = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw.extend(p[:4] if alpha else p[:3])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------
# Program icon: a navy tile with a gold wax seal holding a keyhole.

def draw_icon(size):
    c = Canvas(size, size, ss=8 if size <= 32 else 4)
    k = size / 48.0
    c.rounded(1 * k, 1 * k, 47 * k, 47 * k, 8 * k, NAVY)
    c.rounded(1 * k, 1 * k, 47 * k, 24 * k, 8 * k, (40, 70, 130), a=0.45)
    # the seal's scalloped edge
    for i in range(12):
        ang = i * math.pi / 6
        c.circle(24 * k + 15.5 * k * math.cos(ang), 25 * k + 15.5 * k * math.sin(ang), 4.2 * k, GOLD_DARK)
    c.circle(24 * k, 25 * k, 16.5 * k, GOLD_DARK)
    c.circle(24 * k, 25 * k, 15 * k, GOLD)
    if size >= 32:
        c.ring(24 * k, 25 * k, 11.5 * k, 1.3 * k, GOLD_DARK)
    # keyhole
    c.circle(24 * k, 21.5 * k, 4.6 * k, DEEP)
    c.polygon([(21 * k, 24 * k), (27 * k, 24 * k), (28.5 * k, 33.5 * k), (19.5 * k, 33.5 * k)], DEEP)
    return c.pixels()


# ---------------------------------------------------------------------------
# Menu images, 12 x 12.

def menu_canvas():
    return Canvas(12, 12, ss=8)


def menu_language():
    c = menu_canvas()
    c.circle(6, 6, 5.3, TEAL)
    c.ring(6, 6, 5.3, 0.9, DEEP)
    c.line(0.8, 6, 11.2, 6, 0.8, WHITE)
    c.ring(6, 6, 2.4, 0.8, WHITE)
    c.line(6, 0.8, 6, 11.2, 0.8, WHITE)
    return c.pixels()


def menu_about():
    c = menu_canvas()
    c.circle(6, 6, 5.5, NAVY)
    c.circle(6, 3.3, 1.0, WHITE)
    c.rounded(5.1, 5.0, 6.9, 9.8, 0.6, WHITE)
    return c.pixels()


def menu_exit():
    c = menu_canvas()
    c.rect(1, 1, 7, 11, GREY)
    c.rect(2, 2, 6, 10, CREAM)
    c.line(4.5, 6, 10.6, 6, 1.5, RED)
    c.polygon([(11.6, 6), (8.6, 3.2), (8.6, 8.8)], RED)
    return c.pixels()


def menu_help():
    c = menu_canvas()
    c.circle(6, 6, 5.5, GREEN)
    c.ring(6, 4.6, 1.9, 1.3, WHITE)
    c.rect(3.0, 4.6, 6.0, 7.0, GREEN)  # open the left side of the hook
    c.line(6.4, 6.4, 6.0, 7.6, 1.3, WHITE)
    c.circle(6, 9.4, 0.8, WHITE)
    return c.pixels()


def menu_website():
    c = menu_canvas()
    c.circle(6, 6, 5.4, (60, 120, 200))
    c.ring(6, 6, 5.4, 0.8, DEEP)
    c.shape(lambda x, y: ((x - 6) / 2.2) ** 2 + ((y - 6) / 5.4) ** 2 <= 1.0
            and ((x - 6) / 1.4) ** 2 + ((y - 6) / 4.6) ** 2 >= 1.0, WHITE)
    c.line(1, 4, 11, 4, 0.7, WHITE)
    c.line(1, 8, 11, 8, 0.7, WHITE)
    return c.pixels()


def menu_add_folder():
    c = menu_canvas()
    # a folder with its tab, and a plus at its lower right
    c.rounded(0.6, 1.6, 5.4, 4.4, 0.6, GOLD_DARK)
    c.rounded(0.6, 3.0, 10.4, 10.4, 0.8, GOLD_DARK)
    c.rounded(1.4, 3.8, 9.6, 9.6, 0.5, GOLD)
    c.circle(9.0, 9.0, 2.9, GREEN)
    c.line(7.2, 9.0, 10.8, 9.0, 1.0, WHITE)
    c.line(9.0, 7.2, 9.0, 10.8, 1.0, WHITE)
    return c.pixels()


def menu_upgrade():
    # A padlock with an arrow pointing up beside it.
    c = menu_canvas()
    c.ring(4.2, 4.6, 2.2, 0.9, GREY)
    c.rect(1.6, 4.6, 6.8, 4.9, CREAM)
    c.rounded(1.0, 5.2, 7.4, 11.2, 0.8, TEAL)
    c.circle(4.2, 7.8, 0.8, WHITE)
    c.line(9.8, 11.0, 9.8, 4.0, 1.4, GREEN)
    c.polygon([(9.8, 0.8), (12.0, 4.4), (7.6, 4.4)], GREEN)
    return c.pixels()


def menu_verify():
    # A magnifying glass over a check mark.
    c = menu_canvas()
    c.circle(5.0, 5.0, 3.9, CREAM)
    c.line(2.9, 5.1, 4.5, 6.8, 1.6, GREEN)
    c.line(4.5, 6.8, 7.1, 3.3, 1.6, GREEN)
    c.ring(5.0, 5.0, 4.2, 1.1, TEAL)
    c.line(8.0, 8.0, 11.2, 11.2, 1.8, GREY)
    return c.pixels()


# The sizes a desktop's icon theme looks for (share/icons/hicolor/NxN/apps).
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def main():
    for size in ICON_SIZES:
        write_png(os.path.join(HERE, "icon-%d.png" % size), draw_icon(size))
    menus = {
        "menu-language.png": menu_language,
        "menu-about.png": menu_about,
        "menu-exit.png": menu_exit,
        "menu-help.png": menu_help,
        "menu-website.png": menu_website,
        "menu-add-folder.png": menu_add_folder,
        "menu-upgrade.png": menu_upgrade,
        "menu-verify.png": menu_verify,
    }
    for name, draw in menus.items():
        write_png(os.path.join(HERE, name), draw())


if __name__ == "__main__":
    main()
