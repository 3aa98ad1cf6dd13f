#!/usr/bin/python3
"""Draws the About window's picture, resources/About.jpg (621 x 446, the
window below its caption bar): a navy field with a stack of grey slices, the
program's name and a light band at the bottom for the Ok button.

Run it again after changing the drawing:  /usr/bin/python3 tools/make_about.py
Needs PIL (python3-pil).
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "About.jpg")
WIDTH, HEIGHT = 621, 446


def main():
    image = Image.new("RGB", (WIDTH, HEIGHT), (0, 0, 96))
    draw = ImageDraw.Draw(image)
    # A vertical gradient towards the top.
    for y in range(HEIGHT):
        t = y / HEIGHT
        draw.line([(0, y), (WIDTH, y)], fill=(int(16 * (1 - t)), int(32 * (1 - t)), int(160 - 64 * t)))
    # Slices of a series, fanned out.
    for i in range(6):
        x, y = 60 + i * 28, 240 - i * 26
        shade = 120 + i * 20
        draw.rectangle([x, y, x + 150, y + 110], fill=(shade, shade, shade), outline=(255, 255, 255))
        draw.ellipse([x + 35, y + 20, x + 115, y + 90], fill=(shade // 2, shade // 2, shade // 2))
    draw.text((410, 120), "NUV Pylaxon", fill=(255, 255, 255))
    draw.text((410, 140), "Work Station", fill=(200, 210, 255))
    draw.text((410, 170), "v. 5.55", fill=(200, 210, 255))
    # The band the Ok button stands on.
    draw.rectangle([0, HEIGHT - 52, WIDTH, HEIGHT], fill=(224, 228, 240))
    image.save(OUT, "JPEG", quality=90)


if __name__ == "__main__":
    main()
