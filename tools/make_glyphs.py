#!/usr/bin/python3
"""Draws the program's button glyphs and writes them as PNG files into
resources/glyphs/, with the list resources/glyphs.qrc that compiles them into
the widgets library as a Qt resource.

Run it again after changing a drawing:  /usr/bin/python3 tools/make_glyphs.py
Needs only the standard library; the output is the same on every run.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "glyphs")


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def button(width, height, top, bottom, light, dark):
    """A rectangular button face: a vertical gradient from top to bottom
    colour with a one-pixel light edge at the top left and a dark edge at the
    bottom right."""
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        face = mix(top, bottom, t)
        row = []
        for x in range(width):
            c = face
            if x == 0 or y == 0:
                c = light
            if x == width - 1 or y == height - 1:
                c = dark
            row.append(c + (255,))
        rows.append(row)
    return rows


def press_set(width, height, suffix):
    navy, blue, sky = (0, 0, 96), (16, 48, 160), (96, 144, 232)
    white, black = (224, 232, 255), (0, 0, 32)
    return {
        "GLYPH_PRESS_FOCUS_OFF_" + suffix: button(width, height, blue, navy, (64, 96, 192), black),
        "GLYPH_PRESS_FOCUS_ON_" + suffix: button(width, height, sky, blue, white, black),
        # Pressed: darker face, the edges swapped so that it looks sunk in.
        "GLYPH_PRESS_PRESS_" + suffix: button(width, height, navy, blue, black, white),
    }


def administrator_set():
    grey, dark, light = (128, 128, 128), (64, 64, 64), (208, 208, 208)
    return {
        "NONACTIVEBUTTON": button(50, 20, light, grey, (255, 255, 255), dark),
        "ACTIVEBUTTON": button(50, 20, (232, 232, 200), (160, 160, 96), (255, 255, 255), dark),
        "PRESSBUTTON": button(50, 20, grey, light, dark, (255, 255, 255)),
    }


def cross(size, colour, thickness, margin, background=None):
    """A diagonal cross of the given stroke thickness on a transparent (or
    filled) square."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            on = False
            if margin <= x < size - margin and margin <= y < size - margin:
                on = abs(x - y) * 2 < thickness or abs(x + y - (size - 1)) * 2 < thickness
            if on:
                row.append(colour + (255,))
            elif background:
                row.append(background + (255,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def preselect(size):
    """The browser button: a sheet with three list rows."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            c = (0, 0, 0, 0)
            if 3 <= x <= size - 4 and 2 <= y <= size - 3:
                c = (255, 255, 255, 255)
                if x in (3, size - 4) or y in (2, size - 3):
                    c = (64, 64, 64, 255)
                elif 6 <= x <= size - 7 and y in (6, 7, 11, 12, 16, 17):
                    c = (0, 0, 128, 255)
            row.append(c)
        rows.append(row)
    return rows


def tree_box(size, plus):
    """The tree's open/close glyph: a framed white box with a minus (open)
    or a plus (closed) in navy."""
    rows = []
    lo, hi = 4, size - 5
    mid = size // 2
    for y in range(size):
        row = []
        for x in range(size):
            c = (0, 0, 0, 0)
            if lo <= x <= hi and lo <= y <= hi:
                c = (255, 255, 255, 255)
                if x in (lo, hi) or y in (lo, hi):
                    c = (96, 96, 96, 255)
                elif lo + 2 <= x <= hi - 2 and y in (mid - 1, mid):
                    c = (0, 0, 128, 255)
                elif plus and lo + 2 <= y <= hi - 2 and x in (mid - 1, mid):
                    c = (0, 0, 128, 255)
            row.append(c)
        rows.append(row)
    return rows


def background(width, height, top, bottom, edge):
    """A form's background: a vertical gradient with a one-pixel frame."""
    rows = []
    for y in range(height):
        face = mix(top, bottom, y / max(1, height - 1))
        row = []
        for x in range(width):
            c = edge if x in (0, width - 1) or y in (0, height - 1) else face
            row.append(c + (255,))
        rows.append(row)
    return rows


def dialog_end(width, height, left):
    """An end of the dialog box: the background with its outer corners
    rounded off (transparent) on the left or right side."""
    rows = background(width, height, (40, 64, 128), (8, 16, 64), (0, 0, 32))
    radius = 8
    for y in range(height):
        for x in range(width):
            cx = x if left else width - 1 - x
            for cy in (y, height - 1 - y):
                if cx < radius and cy < radius:
                    dx, dy = radius - cx, radius - cy
                    if dx * dx + dy * dy > radius * radius:
                        rows[y][x] = (0, 0, 0, 0)
    return rows


def backgrounds():
    top, bottom, edge = (40, 64, 128), (8, 16, 64), (0, 0, 32)
    middle = background(30, 110, top, bottom, edge)
    for row in middle:  # the middle has no frame at its sides
        row[0] = row[1]
        row[-1] = row[-2]
    return {
        "BACKGROUND_DIALOG_LEFT": dialog_end(30, 110, True),
        "BACKGROUND_DIALOG_MIDDLE": middle,
        "BACKGROUND_DIALOG_RIGHT": dialog_end(30, 110, False),
        "BACKGROUND_PASSWORD": background(124, 82, top, bottom, edge),
        "BACKGROUND_FILTER_FORM": background(360, 372, top, bottom, edge),
        "BACKGROUND_FILTER_FRAME": background(340, 290, (32, 52, 112), (16, 28, 80), (96, 128, 192)),
        "BACKGROUND_EDIT_FORM": background(358, 277, top, bottom, edge),
        "BACKGROUND_EDIT_FRAME": background(338, 191, (32, 52, 112), (16, 28, 80), (96, 128, 192)),
    }


# The orientation letters: upright white capitals of 9 x 12 pixels on a
# 12 x 12 black square, which the viewer copies whole.
LETTERS = {
    "L": ["##       "] * 10 + ["#########"] * 2,
    "R": ["#######  ", "######## ", "##    ## ", "##    ## ", "##    ## ", "######## ",
          "#######  ", "##  ##   ", "##   ##  ", "##    ## ", "##     ##", "##     ##"],
    "H": ["##     ##"] * 5 + ["#########"] * 2 + ["##     ##"] * 5,
    "F": ["#########"] * 2 + ["##       "] * 3 + ["#######  "] * 2 + ["##       "] * 5,
    "A": ["   ###   ", "  ## ##  ", "  ## ##  ", " ##   ## ", " ##   ## ", "##     ##",
          "##     ##", "#########", "#########", "##     ##", "##     ##", "##     ##"],
    "P": ["#######  ", "######## ", "##    ## ", "##    ## ", "##    ## ", "######## ",
          "#######  "] + ["##       "] * 5,
}


def letter(pattern):
    rows = []
    for y in range(12):
        row = [(0, 0, 0, 255)] * 12
        for x, c in enumerate(pattern[y]):
            if c == "#":
                row[1 + x] = (255, 255, 255, 255)
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    glyphs = {}
    glyphs.update(press_set(50, 20, "20X50"))
    glyphs.update(press_set(80, 20, "20X80"))
    glyphs.update(administrator_set())
    glyphs["GLYPH_CLOSE_LIT"] = cross(13, (255, 255, 255), 2, 2)
    # The main form's two buttons.
    glyphs["GLYPH_MAIN_PRESELECT"] = preselect(24)
    glyphs["GLYPH_MAIN_CLOSE"] = cross(24, (128, 0, 0), 4, 5)
    # The series tree's open and close glyphs.
    glyphs["GLYPH_OPEN"] = tree_box(20, False)
    glyphs["GLYPH_CLOSE"] = tree_box(20, True)
    # The backgrounds of the small forms.
    glyphs.update(backgrounds())
    # The orientation letters at the edges of a shown image.
    for name, pattern in LETTERS.items():
        glyphs[name + "_ORIGINAL"] = letter(pattern)
    for name, rows in sorted(glyphs.items()):
        write_png(os.path.join(OUT, name + ".png"), len(rows[0]), len(rows), rows)
        print(name)
    # The resource list the build compiles in.
    with open(os.path.join(OUT, "..", "glyphs.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/">\n')
        for name in sorted(glyphs):
            f.write("  <file>glyphs/%s.png</file>\n" % name)
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
