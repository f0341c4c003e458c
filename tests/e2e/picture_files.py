"""Pictures for the end-to-end tests and what importing them should make,
worked out here apart from the program: PNG files written byte by byte
with zlib, and a model of the import of a picture in Inkswap's own
colours whose every cell has at most two of them, of one brightness (each
cell exact): the fewer pixels' colour is ink, a tie goes to the darker
colour as paper (then the lower colour number), a cell of one colour is
all paper with ink the same, and FLASH and the bright bit of an all-black
cell come from the screen replaced (0 for a new screen)."""

import struct
import zlib
from collections import Counter

from screen_reference import ATTRIBUTES, SCREEN_BYTES, bitmap_offset, colour, expected_picture


def png(width, height, rgb):
    """A PNG of 8-bit red, green, blue pixels, rows from the top."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def framed(rgb, scale, border_x, border_y, border_colour):
    """The 256 x 192 picture at the scale inside a border of whole Spectrum
    pixels: (width, height, pixels)."""
    width = (256 + 2 * border_x) * scale
    height = (192 + 2 * border_y) * scale
    pixels = bytearray()
    for y in range(height):
        sy = y // scale - border_y
        for x in range(width):
            sx = x // scale - border_x
            inside = 0 <= sx < 256 and 0 <= sy < 192
            pixels += rgb[(sy * 256 + sx) * 3:(sy * 256 + sx) * 3 + 3] if inside else border_colour
    return width, height, bytes(pixels)


# Each of Inkswap's colours: (number, bright), black as (0, None).
TONES = {colour(0, False): (0, None)}
for _number in range(1, 8):
    for _bright in (False, True):
        TONES[colour(_number, _bright)] = (_number, _bright)


def luminance(number, bright):
    red, green, blue = colour(number, bright)
    return 0.299 * red + 0.587 * green + 0.114 * blue


def imported_screen(rgb, replaced=None):
    """The screen the import makes of a 256 x 192 picture (red, green, blue
    bytes) of exact cells, under the fewest ink rule."""
    screen = bytearray(SCREEN_BYTES)
    for row in range(24):
        for column in range(32):
            tones = []
            for line in range(8):
                at = ((row * 8 + line) * 256 + column * 8) * 3
                tones.append([TONES[bytes(rgb[at + 3 * i:at + 3 * i + 3])] for i in range(8)])
            counts = Counter(number for line in tones for number, _ in line)
            numbers = sorted(counts)
            bright = any(flag for line in tones for _, flag in line)
            if len(numbers) == 1:
                ink = paper = numbers[0]
            else:
                first, second = numbers
                if counts[first] != counts[second]:
                    ink = first if counts[first] < counts[second] else second
                else:
                    darker = min((luminance(n, bright), n) for n in numbers)[1]
                    ink = second if darker == first else first
                paper = second if ink == first else first
            old = replaced[ATTRIBUTES + row * 32 + column] if replaced is not None else 0
            all_black = numbers == [0]
            bright_bit = (old & 0x40) if all_black else (0x40 if bright else 0)
            screen[ATTRIBUTES + row * 32 + column] = (old & 0x80) | bright_bit | paper << 3 | ink
            for line in range(8):
                bits = 0
                for i in range(8):
                    if ink != paper and tones[line][i][0] == ink:
                        bits |= 0x80 >> i
                screen[bitmap_offset(column, row, line)] = bits
    return bytes(screen)


def picture_of(screen):
    """The colour picture of a screen, 256 x 192, as red, green, blue bytes."""
    return expected_picture(screen)
