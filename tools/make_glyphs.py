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


class Sketch:
    """A small transparent square to draw simple figures on, for the menu
    bitmaps and the buttons of the viewer's windows."""

    def __init__(self, size):
        self.size = size
        self.rows = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def dot(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.rows[y][x] = colour + (255,)
        return self

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)
        return self

    def box(self, x0, y0, x1, y1, colour, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, colour)
                elif fill:
                    self.dot(x, y, fill)
        return self

    def ring(self, cx, cy, rx, ry, colour):
        for y in range(self.size):
            for x in range(self.size):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if abs(d - 1.0) < 1.6 / max(rx, ry):
                    self.dot(x, y, colour)
        return self

    def arrow(self, x0, y0, x1, y1, colour):
        """A line with a head at (x1, y1)."""
        self.line(x0, y0, x1, y1, colour)
        dx, dy = (x1 > x0) - (x1 < x0), (y1 > y0) - (y1 < y0)
        for i in range(1, 4):
            self.dot(x1 - dx * i - dy * i, y1 - dy * i + dx * i, colour)
            self.dot(x1 - dx * i + dy * i, y1 - dy * i - dx * i, colour)
        return self


NAVY, BLACK, GREY, RED, GREEN, WHITE = (0, 0, 128), (0, 0, 0), (128, 128, 128), (192, 0, 0), (0, 128, 0), (255, 255, 255)


def menu_bitmaps():
    """One 16 x 16 bitmap per item of the image pop-up menu."""
    s = lambda: Sketch(16)
    frame = lambda: s().box(1, 1, 14, 14, GREY, (232, 232, 232))
    return {
        "MENU_STACKNAVIGATOR": s().box(5, 1, 14, 10, GREY, WHITE).box(3, 3, 12, 12, GREY, WHITE).box(1, 5, 10, 14, NAVY, WHITE),
        "MENU_LINK": s().ring(5, 8, 4, 3, NAVY).ring(10, 8, 4, 3, NAVY),
        "MENU_MOVE": s().arrow(8, 8, 8, 1, NAVY).arrow(8, 8, 8, 14, NAVY).arrow(8, 8, 1, 8, NAVY).arrow(8, 8, 14, 8, NAVY),
        "MENU_MEASUREMENT": s().box(1, 5, 14, 10, BLACK, (240, 220, 120)).line(4, 5, 4, 7, BLACK).line(7, 5, 7, 8, BLACK).line(10, 5, 10, 7, BLACK),
        "MENU_LINE": s().line(2, 13, 13, 2, RED).box(1, 12, 3, 14, BLACK).box(12, 1, 14, 3, BLACK),
        "MENU_ANGLE": s().line(2, 13, 13, 13, RED).line(2, 13, 11, 2, RED),
        "MENU_PIXELSVALUE": s().line(8, 1, 8, 14, RED).line(1, 8, 14, 8, RED).box(6, 6, 10, 10, BLACK),
        "MENU_ELLIPSE": s().ring(8, 8, 7, 5, RED),
        "MENU_DELETE": cross(16, RED, 2, 3),
        "MENU_CLEARACTIVE": s().line(2, 13, 13, 2, GREY).line(3, 3, 12, 12, RED).line(12, 3, 3, 12, RED),
        "MENU_CLEARALL": s().box(1, 1, 14, 14, GREY).line(3, 3, 12, 12, RED).line(12, 3, 3, 12, RED).line(4, 3, 13, 12, RED),
        "MENU_WINDOWLEVEL": s().box(1, 1, 7, 14, BLACK, BLACK).box(8, 1, 14, 14, BLACK, WHITE),
        "MENU_ZOOM": s().ring(6, 6, 5, 5, NAVY).line(10, 10, 14, 14, NAVY).line(11, 10, 14, 13, NAVY),
        "MENU_MAGNIFIER": s().box(1, 1, 14, 14, GREY).ring(7, 7, 4, 4, NAVY).line(10, 10, 13, 13, NAVY),
        "MENU_ROTATION": s().ring(8, 8, 6, 6, NAVY).arrow(8, 2, 12, 2, NAVY),
        "MENU_ROTATE180": s().ring(8, 8, 6, 6, NAVY).arrow(8, 14, 4, 14, RED),
        "MENU_ROTATELEFT90": s().box(4, 2, 11, 13, NAVY).arrow(13, 4, 13, 1, RED).arrow(13, 1, 9, 1, RED),
        "MENU_ROTATERIGHT90": s().box(4, 2, 11, 13, NAVY).arrow(2, 4, 2, 1, RED).arrow(2, 1, 6, 1, RED),
        "MENU_FLIPHORIZONTAL": s().line(8, 1, 8, 14, GREY).arrow(6, 8, 1, 8, NAVY).arrow(10, 8, 14, 8, NAVY),
        "MENU_FLIPVERTICAL": s().line(1, 8, 14, 8, GREY).arrow(8, 6, 8, 1, NAVY).arrow(8, 10, 8, 14, NAVY),
        "MENU_LOCALIZER": frame().line(3, 5, 12, 5, RED).line(3, 8, 12, 8, RED).line(3, 11, 12, 11, RED),
        "MENU_INVERT": s().box(1, 1, 14, 14, BLACK, WHITE).box(1, 1, 14, 7, BLACK, BLACK),
        "MENU_OKMERA": frame().ring(6, 7, 3, 3, RED).ring(11, 10, 2, 2, RED),
        "MENU_SYNCHRONIZE": s().arrow(2, 5, 13, 5, NAVY).arrow(13, 10, 2, 10, NAVY),
        "MENU_RESET": s().ring(8, 8, 6, 6, GREEN).arrow(8, 2, 4, 2, GREEN),
        "MENU_CINEMNAVIGATOR": s().box(1, 3, 14, 12, BLACK, (64, 64, 64)).line(6, 5, 6, 10, WHITE).line(6, 5, 10, 7, WHITE).line(6, 10, 10, 8, WHITE),
        "MENU_SAVETOCLIPBOARD": s().box(3, 2, 12, 14, BLACK, (240, 220, 160)).box(6, 1, 9, 3, BLACK, GREY),
        "MENU_SAVETOFILE": s().box(1, 1, 14, 14, NAVY, NAVY).box(4, 1, 11, 6, GREY, WHITE).box(4, 9, 11, 14, GREY, (192, 192, 192)),
    }


def window_buttons():
    """The caption-bar buttons of the tool windows (white on the navy or grey
    bar) and the four layout buttons of the view status form."""
    s = lambda n: Sketch(n)
    pane = lambda: s(27).box(1, 1, 25, 25, BLACK, (96, 96, 96))
    return {
        "GLYPH_TOOL_CLOSE": cross(11, WHITE, 2, 1),
        "GLYPH_TOOL_MAXIMIZE": s(11).line(1, 3, 9, 3, WHITE).line(2, 4, 8, 4, WHITE).line(3, 5, 7, 5, WHITE).line(4, 6, 6, 6, WHITE).dot(5, 7, WHITE),
        "GLYPH_TOOL_MINIMIZE": s(11).line(1, 7, 9, 7, WHITE).line(2, 6, 8, 6, WHITE).line(3, 5, 7, 5, WHITE).line(4, 4, 6, 4, WHITE).dot(5, 3, WHITE),
        "GLYPH_VIEW_SINGLE": pane(),
        "GLYPH_VIEW_HORIZONTAL": pane().line(13, 1, 13, 25, (224, 224, 224)),
        "GLYPH_VIEW_VERTICAL": pane().line(1, 13, 25, 13, (224, 224, 224)),
        "GLYPH_VIEW_FOUR": pane().line(13, 1, 13, 25, (224, 224, 224)).line(1, 13, 25, 13, (224, 224, 224)),
    }


def navigator_buttons():
    """The navigator's steps and cine panel, the tool bar's own buttons."""
    s = lambda: Sketch(16)

    def triangle(sketch, x0, right, colour):
        # A solid triangle 5 wide pointing right (or left) from column x0.
        for i in range(5):
            x = x0 + i if right else x0 - i
            sketch.line(x, 3 + i, x, 12 - i, colour)
        return sketch

    stop = s().box(4, 4, 11, 11, BLACK, BLACK)
    loop = s().ring(8, 8, 6, 5, NAVY).arrow(8, 3, 12, 3, NAVY)
    return {
        "NAV_FIRST": triangle(s().line(3, 3, 3, 12, BLACK), 8, False, BLACK),
        "NAV_PREVIOUSPAGE": triangle(triangle(s(), 7, False, BLACK), 12, False, BLACK),
        "NAV_PREVIOUS": triangle(s(), 10, False, BLACK),
        "NAV_NEXT": triangle(s(), 5, True, BLACK),
        "NAV_NEXTPAGE": triangle(triangle(s(), 3, True, BLACK), 8, True, BLACK),
        "NAV_LAST": triangle(s().line(12, 3, 12, 12, BLACK), 7, True, BLACK),
        "CINE_PLAYFORWARD": triangle(s(), 6, True, GREEN),
        "CINE_PLAYBACK": triangle(s(), 9, False, GREEN),
        "CINE_STOP": stop,
        "CINE_FORWARD": s().arrow(2, 8, 13, 8, NAVY),
        "CINE_BACK": s().arrow(13, 8, 2, 8, NAVY),
        "CINE_LOOP": loop,
        "CINE_DEFAULTSPEED": s().ring(8, 9, 6, 5, BLACK).line(8, 9, 11, 5, RED),
        "TOOL_MATRIX": s().box(1, 1, 14, 14, NAVY, WHITE).line(5, 1, 5, 14, NAVY).line(10, 1, 10, 14, NAVY).line(1, 5, 14, 5, NAVY).line(1, 10, 14, 10, NAVY),
        "TOOL_INFO": s().box(1, 1, 14, 14, NAVY, WHITE).line(7, 6, 7, 12, NAVY).line(8, 6, 8, 12, NAVY).dot(7, 3, NAVY).dot(8, 3, NAVY),
        "TOOL_MINIMIZE": s().line(3, 12, 12, 12, BLACK).line(3, 11, 12, 11, BLACK),
    }


def about_logos():
    """The About window's two logos, 64 x 64: a stack of slices and an eye."""
    slices = Sketch(64)
    for i in range(5):
        o = 8 + i * 7
        slices.box(o, 40 - i * 7, o + 24, 56 - i * 7, NAVY, (200, 210, 240))
    eye = Sketch(64).ring(32, 32, 28, 16, NAVY).ring(32, 32, 9, 9, NAVY).box(29, 29, 35, 35, BLACK, BLACK)
    return {"ABOUT_LOGO1": slices, "ABOUT_LOGO2": eye}


def info_lit(size):
    """The slot's Info button: a white "i" on a transparent square."""
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]
    mid = size // 2
    for y in range(size):
        for x in range(size):
            dot = 2 <= y <= 3 and mid - 1 <= x <= mid
            stem = 5 <= y <= size - 3 and mid - 1 <= x <= mid
            foot = y == size - 3 and mid - 3 <= x <= mid + 2
            cap = y == 5 and mid - 3 <= x <= mid
            if dot or stem or foot or cap:
                rows[y][x] = (255, 255, 255, 255)
    return rows


def cursor(marks):
    """A 32 x 32 tool cursor: the pixels for which marks(x, y) is true in
    black, ringed by one pixel of white so that it shows on any image."""
    size = 32
    on = [[bool(marks(x, y)) for x in range(size)] for y in range(size)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if on[y][x]:
                row.append((0, 0, 0, 255))
            elif any(on[j][i] for j in range(max(0, y - 1), min(size, y + 2))
                     for i in range(max(0, x - 1), min(size, x + 2))):
                row.append((255, 255, 255, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def cursors():
    """The canvases' tool cursors; each has its hot spot at its centre."""
    c = 16

    def ring(x, y, r, cx=c, cy=c):
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        return r - 1 <= d <= r + 0.5

    def arrows(x, y):
        # A cross with arrow heads on its four ends.
        dx, dy = abs(x - c), abs(y - c)
        shaft = (dx == 0 and dy <= 11) or (dy == 0 and dx <= 11)
        heads = (dy <= 11 - dx and dx <= 3 and dy >= 8) or (dx <= 11 - dy and dy <= 3 and dx >= 8)
        return shaft or heads

    def magnifier(x, y, plus=False):
        lens = ring(x, y, 7)
        handle = 20 <= x <= 28 and abs((x - c) - (y - c)) <= 1 and x >= 21
        cross = plus and ((x == c and abs(y - c) <= 3) or (y == c and abs(x - c) <= 3))
        return lens or handle or cross

    def measurement(x, y):
        return (x == c and abs(y - c) >= 3 and abs(y - c) <= 12) or (y == c and abs(x - c) >= 3 and abs(x - c) <= 12)

    def window_level(x, y, banned=False):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        half = d <= 9 and x <= c
        slash = banned and abs((x - c) + (y - c)) <= 1 and d <= 11
        return ring(x, y, 10) or half or slash

    def zoom(x, y):
        # Two arrow heads, up and down, over a vertical bar.
        bar = x == c and abs(y - c) <= 12
        up = 4 <= y <= 9 and abs(x - c) <= y - 4
        down = 23 <= y <= 28 and abs(x - c) <= 28 - y
        return bar or up or down

    def clipboard(x, y):
        board = (x in (8, 24) and 7 <= y <= 27) or (y in (7, 27) and 8 <= x <= 24)
        clip = 12 <= x <= 20 and 4 <= y <= 8
        lines = 11 <= x <= 21 and y in (13, 17, 21)
        return board or clip or lines

    def stack(x, y):
        sheets = any((x in (6 + k * 3, 20 + k * 3) and 8 - k * 3 + 6 <= y <= 22 - k * 3 + 6)
                     or (y in (14 - k * 3, 28 - k * 3) and 6 + k * 3 <= x <= 20 + k * 3) for k in range(3))
        return sheets

    def point(x, y):
        # An open pointer: the outline of a hand's square palm with a raised finger.
        palm = (x in (9, 23) and 14 <= y <= 26) or (y == 26 and 9 <= x <= 23)
        finger = (x in (14, 18) and 4 <= y <= 14) or (y == 4 and 14 <= x <= 18) or (y == 14 and 9 <= x <= 14) or (
            y == 14 and 18 <= x <= 23)
        return palm or finger

    def move(x, y):
        return (9 <= x <= 23 and 12 <= y <= 24) or arrows(x, y) and (abs(x - c) >= 9 or abs(y - c) >= 9)

    return {
        "H_POINT": cursor(point),
        "H_MOVE": cursor(move),
        "H_MAGNIFY": cursor(magnifier),
        "H_MEASUREMENT": cursor(measurement),
        "H_WINDOWLEVEL": cursor(window_level),
        "H_WINDOWLEVELNO": cursor(lambda x, y: window_level(x, y, True)),
        "H_ZOOM": cursor(zoom),
        "H_CLIPBOARD": cursor(clipboard),
        "H_STACKNAVIGATOR": cursor(stack),
    }


def scout(size, solid, dotted):
    """A line style of the localizer window: a dark scout with a solid white
    line at each row of `solid` and a dotted one at each row of `dotted`."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            c = (0, 0, 0, 0)
            if 2 <= x <= size - 3 and 2 <= y <= size - 3:
                c = (64, 64, 64, 255)
                if x in (2, size - 3) or y in (2, size - 3):
                    c = (128, 128, 128, 255)
                elif y in solid:
                    c = (255, 255, 255, 255)
                elif y in dotted and x % 2 == 1:
                    c = (255, 255, 255, 255)
            row.append(c)
        rows.append(row)
    return rows


def triangle(size, down):
    """A title button of the localizer window: a black triangle pointing down
    (open the tool panel) or up (close it)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            t = y - 4 if down else size - 5 - y
            on = 0 <= t <= size // 2 - 3 and abs(x - (size - 1) / 2) <= (size // 2 - 3 - t)
            row.append((0, 0, 0, 255) if on else (0, 0, 0, 0))
        rows.append(row)
    return rows


def localizer_set():
    size = 20
    mid = size // 2
    glyphs = {
        "STYLE1": scout(size, {mid}, set()),
        "STYLE2": scout(size, {mid}, {5, size - 6}),
        "STYLE3": scout(size, {mid}, {5, 7, 13, 15}),
        "LOCALIZER_OPEN": triangle(15, True),
        "LOCALIZER_SHUT": triangle(15, False),
    }
    # Invert: the scout half light, half dark.
    invert = scout(size, set(), set())
    for y in range(3, size - 3):
        for x in range(3, mid):
            invert[y][x] = (230, 230, 230, 255)
    glyphs["LOCALIZER_INVERT"] = invert
    # Zoom: a small scout inside the large one.
    zoom = scout(size, set(), set())
    for y in range(6, size - 6):
        for x in range(6, size - 6):
            zoom[y][x] = (230, 230, 230, 255) if x in (6, size - 7) or y in (6, size - 7) else (96, 96, 96, 255)
    glyphs["LOCALIZER_ZOOM"] = zoom
    return glyphs


def main():
    os.makedirs(OUT, exist_ok=True)
    glyphs = {}
    glyphs.update(press_set(50, 20, "20X50"))
    glyphs.update(press_set(80, 20, "20X80"))
    glyphs.update(administrator_set())
    glyphs["GLYPH_CLOSE_LIT"] = cross(13, (255, 255, 255), 2, 2)
    # The viewing slot's Info button and the canvases' tool cursors.
    glyphs["GLYPH_INFO_LIT"] = info_lit(13)
    glyphs.update(cursors())
    # The main form's two buttons.
    glyphs["GLYPH_MAIN_PRESELECT"] = preselect(24)
    glyphs["GLYPH_MAIN_CLOSE"] = cross(24, (128, 0, 0), 4, 5)
    # The series tree's open and close glyphs.
    glyphs["GLYPH_OPEN"] = tree_box(20, False)
    glyphs["GLYPH_CLOSE"] = tree_box(20, True)
    # The backgrounds of the small forms.
    glyphs.update(backgrounds())
    # The localizer window's line styles and tool buttons.
    glyphs.update(localizer_set())
    # The orientation letters at the edges of a shown image.
    for name, pattern in LETTERS.items():
        glyphs[name + "_ORIGINAL"] = letter(pattern)
    # The image pop-up menu, the tool windows' caption buttons and the layout buttons.
    glyphs.update(menu_bitmaps())
    glyphs.update(window_buttons())
    # The navigator window, the tool bar and the About window.
    glyphs.update(navigator_buttons())
    glyphs.update(about_logos())
    glyphs = {name: g.rows if isinstance(g, Sketch) else g for name, g in glyphs.items()}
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
