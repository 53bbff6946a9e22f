#!/usr/bin/env python3
"""Makes a scanned-looking PDF: each page one image of printed Chinese text, and no text layer.

  make_scanned_pdf.py OUT.pdf [--pages N] [--dpi N]
"""
import argparse
import glob
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

LINES = [
    "扫描文字识别测试",
    "学而时习之不亦说乎",
    "有朋自远方来不亦乐乎",
    "人不知而不愠不亦君子乎",
]


def find_font():
    for pattern in ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
                    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                    "/usr/share/fonts/**/*CJK*Regular*.tt[cf]"):
        found = sorted(glob.glob(pattern, recursive=True))
        if found:
            return found[0]
    raise SystemExit("no CJK font found (Debian: fonts-noto-cjk)")


def page_image(number, dpi, font):
    width, height = int(8.27 * dpi), int(11.69 * dpi)  # A4
    img = Image.new("L", (width, height), 250)
    draw = ImageDraw.Draw(img)
    y = int(1.0 * dpi)
    for line in LINES + ["第 %d 页" % number]:
        draw.text((int(0.9 * dpi), y), line, fill=20, font=font)
        y += int(font.size * 1.8)
    # A little blur and speckle, as a scanner leaves.
    img = img.filter(ImageFilter.GaussianBlur(0.6))
    rng = random.Random(number)
    px = img.load()
    for _ in range(width * height // 400):
        px[rng.randrange(width), rng.randrange(height)] = rng.randrange(120, 250)
    return img


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--pages", type=int, default=1)
    ap.add_argument("--dpi", type=int, default=200)
    args = ap.parse_args()
    font = ImageFont.truetype(find_font(), size=int(args.dpi * 0.28), index=2)
    pages = [page_image(i + 1, args.dpi, font) for i in range(args.pages)]
    pages[0].save(args.out, "PDF", resolution=float(args.dpi), save_all=True, append_images=pages[1:])


if __name__ == "__main__":
    main()
