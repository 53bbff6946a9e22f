#!/usr/bin/env python3
"""Draws the Quillmar icon (an open book on a rounded square) as RGBA PNGs.

Plain zlib + struct, so it runs on a bare Python. Re-run after changing the drawing;
the PNGs are committed.
"""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
WEB_ICONS = HERE.parent.parent / "web" / "public" / "icons"

BG = (0x2F, 0x4F, 0x4A)
PAGE = (0xF4, 0xF1, 0xE8)
SPINE = (0xC8, 0x8B, 0x3A)


def pixel(x: float, y: float) -> tuple:
    # Rounded square background, full bleed so the icon is opaque.
    r = 0.18
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    inside = (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if not inside:
        return (*BG, 255)
    # Two pages, slightly curved at the top.
    top = 0.30 + 0.05 * abs(x - 0.5) * 2
    if 0.16 <= x <= 0.84 and top <= y <= 0.74:
        if abs(x - 0.5) < 0.018:
            return (*SPINE, 255)
        # faint text lines
        band = (y - top) * 22
        if 0.22 <= x <= 0.44 or 0.56 <= x <= 0.78:
            if y > top + 0.06 and y < 0.68 and (band % 2) < 0.35:
                return (0xB9, 0xB3, 0xA4, 255)
        return (*PAGE, 255)
    return (*BG, 255)


def png(size: int) -> bytes:
    rows = bytearray()
    for j in range(size):
        rows.append(0)
        for i in range(size):
            rows.extend(pixel((i + 0.5) / size, (j + 0.5) / size))
    def chunk(tag: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def main() -> None:
    WEB_ICONS.mkdir(parents=True, exist_ok=True)
    for name, size in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256), ("icon.png", 512)]:
        (HERE / name).write_bytes(png(size))
    for name, size in [("icon-192.png", 192), ("icon-512.png", 512)]:
        (WEB_ICONS / name).write_bytes(png(size))


if __name__ == "__main__":
    main()
