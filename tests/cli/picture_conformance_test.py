"""Pictures that other programs wrote, imported by inkswap-cli and held to
the screens they show: PNG, GIF and BMP files of every common kind that
ImageMagick writes from the screen model's colours (each palette pictures
come in, scales, borders, colours near a palette and off every one, two
phases of FLASH, clashes it draws), and the screenshots of the Spectrum
emulator Fuse running generated screens (its movie turned into PNG and SCR
frames by fmfconv). What a picture should give is worked out here from the
screen's bytes alone.

    python3 tests/cli/picture_conformance_test.py <inkswap-cli> <make_screen> [unittest options]
"""

import functools
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from typing import NamedTuple

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import cli_test  # noqa: E402
from cli_test import CliTestCase, all_corrected, noise  # noqa: E402
from screen_reference import ATTRIBUTES, SCREEN_BYTES, bitmap_offset, colour, correct_cell, expected_rows, ink_count  # noqa: E402
from snapshot_files import sna_header  # noqa: E402

PROGRAM = None  # inkswap-cli, from the first argument
MAKE_SCREEN = None  # the screen generator, from the second
CONVERT = "/usr/bin/convert-im6.q16"
FUSE = "/usr/bin/fuse-sdl"
FMFCONV = "/usr/bin/fmfconv"
OPENSE_ROM = "/usr/share/spectrum-roms/opense.rom"

COLOUR_NAMES = ("black", "blue", "red", "magenta", "green", "cyan", "yellow", "white")

# The palettes pictures come in, by the name the import gives them: the
# intensity of the normal colours (bright ones are 0xFF in all).
PALETTES = {"Inkswap": 0x7F, "0xC0": 0xC0, "0xCD": 0xCD, "0xD7": 0xD7}


# Screens, each from its generator.

def generated(kind):
    """A screen make_screen writes: "scene" (lettering, a scene in bright
    and normal colours) or "sweep" (every attribute three times)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, kind + ".scr")
        subprocess.run([MAKE_SCREEN, kind, path], check=True, timeout=60)
        with open(path, "rb") as file:
            return file.read()


def in_colours(screen, choose):
    """The screen with each cell's ink and paper chosen from its attribute
    by choose(attribute) -> (ink, paper, bright)."""
    changed = bytearray(screen)
    for at in range(ATTRIBUTES, SCREEN_BYTES):
        ink, paper, bright = choose(changed[at])
        changed[at] = (changed[at] & 0x80) | (0x40 if bright else 0) | (paper << 3) | ink
    return bytes(changed)


def grey(seed):
    """Noise in black, white and bright white: a grey picture."""
    return in_colours(noise(seed), lambda a: (7 * (a & 1), 7 * ((a >> 1) & 1), a & 0x40))


def mono(seed):
    """Noise in black and bright white only: a picture of two colours."""
    return in_colours(noise(seed), lambda a: (7 * (a & 1), 7 * ((a >> 1) & 1), True))


# The pictures a screen shows, as red, green, blue bytes row by row.

def in_palette(rgb, palette):
    """Colours of Inkswap's palette (normal 0x7F) in another palette."""
    return rgb.translate(bytes.maketrans(b"\x7f", bytes([PALETTES[palette]])))


@functools.lru_cache(maxsize=64)
def inkswap_phase(screen, swapped):
    return b"".join(expected_rows(screen, 1, -1, False, 1, swapped))


def phase(screen, palette="Inkswap", swapped=False):
    """The 256 x 192 picture of the screen, in the swapped phase of FLASH
    when asked."""
    return in_palette(inkswap_phase(screen, swapped), palette)


def tone_colour(tone, palette="Inkswap"):
    """A tone (colour number, plus 8 when bright) in the palette."""
    return in_palette(colour(tone & 7, tone > 7), palette)


def framed(picture, border, border_colour):
    """The 256 x 192 picture inside a border of (across, down) pixels of one
    colour."""
    across, down = border
    full_row = border_colour * (256 + 2 * across)
    rows = [full_row] * down
    rows += [border_colour * across + picture[y * 768:(y + 1) * 768] + border_colour * across for y in range(192)]
    return b"".join(rows + [full_row] * down)


# What an import of a screen's picture should give.

def tone(number, bright):
    return 0 if number == 0 else number + (8 if bright else 0)


def cell_tones(screen, column, row):
    """The 64 tones a cell shows in its plain phase, row by row."""
    attribute = screen[ATTRIBUTES + row * 32 + column]
    bright = attribute & 0x40
    tones = []
    for line in range(8):
        bits = screen[bitmap_offset(column, row, line)]
        for bit in range(8):
            ink = bits & (0x80 >> bit)
            tones.append(tone(attribute & 7 if ink else (attribute >> 3) & 7, bright))
    return tones


def luminance(number):
    red, green, blue = colour(number, False)
    return 0.299 * red + 0.587 * green + 0.114 * blue


@functools.lru_cache(maxsize=256)
def imported(screen, encoding="fewest-ink", replaced=None, both_phases=False):
    """The screen that the picture of the screen (its plain phase, or both
    phases as two frames) gives, under fewest-ink or darker-paper, put into
    the replaced screen or made new: fewest-ink is Correct All Cells where
    that decides; a cell of one colour has it as paper and as ink; of a cell
    whose two colours are equally many, and under darker-paper of every
    cell, the darker colour is paper. FLASH is what the two phases show,
    else the replaced screen's; the bright bit of an all-black cell is the
    replaced screen's, else 0."""
    result = bytearray(all_corrected(screen) if encoding == "fewest-ink" else screen)
    for row in range(24):
        for column in range(32):
            at = ATTRIBUTES + row * 32 + column
            attribute = screen[at]
            ink, paper = tone(attribute & 7, attribute & 0x40), tone((attribute >> 3) & 7, attribute & 0x40)
            rows = [screen[bitmap_offset(column, row, line)] for line in range(8)]
            shown = {ink} if any(rows) else set()
            shown |= {paper} if any(bits != 0xFF for bits in rows) else set()
            swaps = both_phases and bool(attribute & 0x80) and ink != paper
            if len(shown) == 1 and not swaps:
                number = shown.pop() & 7
                for line in range(8):
                    result[bitmap_offset(column, row, line)] = 0
                result[at] = (attribute & 0x40) | (number << 3) | number
            elif encoding == "darker-paper" or ink_count(result, column, row) == 32:
                if luminance((result[at] >> 3) & 7) > luminance(result[at] & 7):
                    correct_cell(result, column, row)
            seen = both_phases and (len(shown) == 2 or swaps)
            flash = swaps or (not seen and replaced is not None and replaced[at] & 0x80)
            all_black = (ink == 0 and paper == 0) or (shown == {0} and not swaps)
            bright = (replaced is not None and replaced[at] & 0x40) if all_black else attribute & 0x40
            result[at] = (0x80 if flash else 0) | (0x40 if bright else 0) | (result[at] & 0x3F)
    return bytes(result)


def exact_cell(tones):
    """Whether a cell's tones are two colours of one brightness (black goes
    with either)."""
    kinds = set(tones)
    lit = {t > 7 for t in kinds if t != 0}
    return len(kinds) <= 2 and len(lit) <= 1


def colours_of(rgb):
    return {rgb[at:at + 3] for at in range(0, len(rgb), 3)}


def fitting_palette(colours):
    """The palette an import takes a picture of these colours in: of those
    that have a colour within 16 in each of red, green and blue of every
    one, the nearest (the least sum of squared differences); a set of them
    when several are equally near (a picture of bright colours only fits
    all alike), None when none fits."""
    distances = {}
    for name in PALETTES:
        own = [tone_colour(t, name) for t in range(16) if t != 8]
        total = 0
        for pixel in colours:
            near = [c for c in own if all(abs(x - y) <= 16 for x, y in zip(pixel, c))]
            if not near:
                break
            total += min(sum((x - y) ** 2 for x, y in zip(pixel, c)) for c in near)
        else:
            distances[name] = total
    if not distances:
        return None
    nearest = [name for name, total in distances.items() if total == min(distances.values())]
    return nearest[0] if len(nearest) == 1 else set(nearest)


def import_line(name, cells, recoloured):
    """The start of import's line for a picture."""
    return (f"{name}: {cells} cell{'s' if cells != 1 else ''} approximated, "
            f"{recoloured:,} pixel{'s' if recoloured != 1 else ''} recoloured")


def first_cell_difference(actual, expected):
    for row in range(24):
        for column in range(32):
            def cell(screen):
                return [screen[bitmap_offset(column, row, line)] for line in range(8)] + [screen[ATTRIBUTES + row * 32 + column]]
            if cell(actual) != cell(expected):
                return f"cell {column},{row} is {bytes(cell(actual)).hex()}, expected {bytes(cell(expected)).hex()} (8 rows, attribute)"
    return None


# The kinds of file ImageMagick writes, each told by what its header must
# then say.

class Kind(NamedTuple):
    name: str
    extension: str
    options: tuple  # ImageMagick's, the coder's prefix last
    header: tuple  # PNG: (bit depth, colour type, interlace); BMP: (header size, bits, compression); GIF: (interlaced,)
    look: str = "colour"  # the screens it is for: "colour", "grey", "mono"
    lossy: bool = False  # holds fewer bits of a colour than 8


def png_kind(name, depth, colour_type, look="colour", interlace=False):
    options = ("-define", f"png:bit-depth={depth}", "-define", f"png:color-type={colour_type}")
    options += ("-interlace", "PNG") if interlace else ()
    return Kind(name, "png", options + ("PNG:",), (depth, colour_type, int(interlace)), look)


KINDS = (
    png_kind("png-rgb-8", 8, 2),
    png_kind("png-rgb-16", 16, 2),
    png_kind("png-rgba-8", 8, 6),
    png_kind("png-rgba-16", 16, 6),
    png_kind("png-palette-8", 8, 3),
    png_kind("png-palette-4", 4, 3),
    png_kind("png-palette-2", 2, 3, "mono"),
    png_kind("png-palette-1", 1, 3, "mono"),
    png_kind("png-grey-8", 8, 0, "grey"),
    png_kind("png-grey-16", 16, 0, "grey"),
    png_kind("png-grey-4", 4, 0, "mono"),
    png_kind("png-grey-2", 2, 0, "mono"),
    png_kind("png-grey-1", 1, 0, "mono"),
    png_kind("png-grey-alpha-8", 8, 4, "grey"),
    png_kind("png-grey-alpha-16", 16, 4, "grey"),
    png_kind("png-rgb-8-interlaced", 8, 2, interlace=True),
    png_kind("png-palette-4-interlaced", 4, 3, interlace=True),
    png_kind("png-grey-1-interlaced", 1, 0, "mono", interlace=True),
    Kind("gif", "gif", ("GIF:",), (False,)),
    Kind("gif-interlaced", "gif", ("-interlace", "GIF", "GIF:"), (True,)),
    Kind("gif-two-colours", "gif", ("GIF:",), (False,), "mono"),
    Kind("bmp-24", "bmp", ("-type", "TrueColor", "BMP3:"), (40, 24, 0)),
    Kind("bmp-24-v5", "bmp", ("-type", "TrueColor", "BMP:"), (124, 24, 0)),
    Kind("bmp-32-alpha", "bmp", ("-type", "TrueColorAlpha", "BMP:"), (124, 32, 3)),
    Kind("bmp-16-565", "bmp", ("-type", "TrueColor", "-define", "bmp:subtype=RGB565", "BMP:"), (124, 16, 3),
         lossy=True),
    Kind("bmp-16-555", "bmp", ("-type", "TrueColor", "-define", "bmp:subtype=RGB555", "BMP:"), (124, 16, 3),
         lossy=True),
    Kind("bmp-4-palette", "bmp", ("-type", "Palette", "BMP3:"), (40, 4, 0)),
    Kind("bmp-8-rle", "bmp", ("-type", "Palette", "-compress", "RLE", "BMP3:"), (40, 8, 1)),
    Kind("bmp-os2", "bmp", ("-type", "Palette", "BMP2:"), (12, 4, 0)),
    Kind("bmp-1-bit", "bmp", ("-type", "Bilevel", "BMP3:"), (40, 1, 0), "mono"),
)
KIND = {kind.name: kind for kind in KINDS}
# Of more than 16 colours, a palette BMP takes 8 bits a pixel.
BMP_8_PALETTE = Kind("bmp-8-palette", "bmp", ("-type", "Palette", "-compress", "None", "BMP3:"), (40, 8, 0))


def header_of(kind, data):
    """What the file's header says, as the kind's header field reads."""
    if kind.extension == "png":
        return (data[24], data[25], data[28])
    if kind.extension == "bmp":
        size = struct.unpack_from("<I", data, 14)[0]
        if size == 12:
            return (size, struct.unpack_from("<H", data, 24)[0], 0)
        return (size, struct.unpack_from("<H", data, 28)[0], struct.unpack_from("<I", data, 30)[0])
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while data[at] == 0x21:  # extensions, in sub-blocks
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    return (bool(data[at + 9] & 0x40),)


class Picture(NamedTuple):
    """A picture written for a test, and what its import should report."""
    file: str
    screen: bytes
    palette: object  # its name, None when off every palette, or a set when it fits several alike
    scale: int = 1
    border: object = None  # (across, down, tone) in Spectrum pixels
    recoloured: int = 0
    approximated: int = 0
    frames: int = 1

    @property
    def size(self):
        across, down = self.border[:2] if self.border else (0, 0)
        return ((256 + 2 * across) * self.scale, (192 + 2 * down) * self.scale)

    @property
    def stem(self):
        return self.file.rsplit(".", 1)[0]


class ConformanceCase(CliTestCase):
    def assertScreen(self, actual, expected, what):
        self.assertEqual(len(actual), SCREEN_BYTES, what)
        if actual != expected:
            self.fail(f"{what}: {first_cell_difference(actual, expected)}")

    def magick(self, file, screen, frames, kind, scale=1, border=None, palette="Inkswap", extra=(), **expected):
        """Has ImageMagick write the frames (256 x 192 pictures' colours) as
        a file of the kind, each Spectrum pixel a scale x scale block, in a
        border of (across, down, tone) Spectrum pixels, extra options before
        the kind's: the picture of the screen, with the palette its colours
        fit (as ImageMagick reads them back, of a kind that keeps fewer bits
        than it was given)."""
        args = [CONVERT, "-size", "256x192", "-depth", "8"]
        if len(frames) > 1:
            args += ["-delay", "32", "-loop", "0"]
        for index, frame in enumerate(frames):
            args.append("rgb:" + self.write(f"{file}.{index}.rgb", frame))
        if scale > 1:
            args += ["-scale", f"{scale * 100}%"]
        colours = colours_of(b"".join(frames))
        if border:
            across, down, border_tone = border
            colours.add(tone_colour(border_tone, palette))
            args += ["-bordercolor", "#" + tone_colour(border_tone, palette).hex(),
                     "-border", f"{across * scale}x{down * scale}"]
        args += [*extra, *kind.options[:-1], kind.options[-1] + self.path(file)]
        made = subprocess.run(args, capture_output=True, text=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(header_of(kind, self.read(file)), kind.header, f"{file}: ImageMagick wrote another kind")
        if kind.lossy:
            colours = colours_of(subprocess.run([CONVERT, self.path(file), "rgb:-"], capture_output=True, check=True,
                                                timeout=60).stdout)
        return Picture(file, screen, fitting_palette(colours), scale, border, frames=len(frames), **expected)

    def picture_json(self, picture):
        width, height = picture.size
        border = None
        if picture.border:
            across, down, border_tone = picture.border
            name = ("bright " if border_tone > 7 else "") + COLOUR_NAMES[border_tone & 7]
            border = {"width": across, "height": down, "colour": name}
        return {"format": picture.file.rsplit(".", 1)[1].upper(), "width": width, "height": height,
                "scale": picture.scale, "border": border, "palette": picture.palette,
                "recolouredPixels": picture.recoloured, "approximatedCells": picture.approximated}

    def assertInfo(self, pictures):
        """info --json on the pictures reports each one's size, scale,
        border, palette and counts."""
        run = self.cli("info", "--json", *[picture.file for picture in pictures])
        self.assertSucceeded(run)
        entries = json.loads(run.stdout)["files"]
        self.assertEqual([entry["file"] for entry in entries], [picture.file for picture in pictures])
        for picture, entry in zip(pictures, entries):
            expected = self.picture_json(picture)
            reported = entry["picture"]
            if isinstance(picture.palette, set):
                self.assertIn(reported["palette"], picture.palette, picture.file)
                expected["palette"] = reported["palette"]
            self.assertEqual(reported, expected, picture.file)

    def import_new(self, pictures, encoding=None):
        """import --output-dir: each picture's new screen, by its file's name."""
        folder = "new-" + (encoding or "default")
        os.makedirs(self.path(folder))
        run = self.cli("import", *[p.file for p in pictures], "--output-dir", folder,
                       *(["--encoding", encoding] if encoding else []))
        self.assertSucceeded(run)
        lines = run.lines
        self.assertEqual(len(lines), len(pictures), run.lines)
        for picture, line in zip(pictures, lines):
            self.assertTrue(line.startswith(import_line(picture.file, picture.approximated, picture.recoloured)),
                            f"{line!r} for {picture.file}")
        self.assertEqual(sorted(os.listdir(self.path(folder))), sorted(p.stem + ".scr" for p in pictures))
        return {p.file: self.read(os.path.join(folder, p.stem + ".scr")) for p in pictures}

    def import_into(self, picture, screen, encoding):
        """import --into a screen file holding the screen: what it then holds."""
        target = self.write(picture.stem + ".into.scr", screen)
        run = self.cli("import", picture.file, "--encoding", encoding, "--into", target)
        self.assertSucceeded(run)
        self.assertTrue(run.lines[0].startswith(import_line(picture.file, picture.approximated, picture.recoloured)),
                        run.lines)
        return self.read(target)

    def assertImports(self, pictures):
        """Each picture, imported as a new screen (under the default
        encoding, fewest-ink, and under darker-paper) and into its own
        screen under keep, gives the screen the model says; the first few
        also into their own screen under fewest-ink. info reports each."""
        self.assertInfo(pictures)
        for encoding in (None, "darker-paper"):
            made = self.import_new(pictures, encoding)
            for picture in pictures:
                expected = imported(picture.screen, encoding or "fewest-ink", both_phases=picture.frames > 1)
                self.assertScreen(made[picture.file], expected, f"{picture.file} as a new screen ({encoding or 'default'})")
        for picture in pictures:
            self.assertScreen(self.import_into(picture, picture.screen, "keep"), picture.screen,
                              f"{picture.file} into its own screen, keeping its encoding")
        for picture in pictures[:3]:
            self.assertScreen(self.import_into(picture, picture.screen, "fewest-ink"),
                              imported(picture.screen, replaced=picture.screen, both_phases=picture.frames > 1),
                              f"{picture.file} into its own screen, fewest ink")


def colour_screens():
    """Screens of every kind the generators make: noise, the scene, the sweep."""
    return [noise(300 + seed) for seed in range(4)] + [generated("scene"), generated("sweep")]


class ImageMagickTest(ConformanceCase):
    """Pictures ImageMagick writes from the model's colours."""

    @classmethod
    def setUpClass(cls):
        cls.colour = colour_screens()

    def screen_for(self, kind, index):
        if kind.look == "grey":
            return grey(index % 4)
        if kind.look == "mono":
            return mono(index % 4)
        return self.colour[index % len(self.colour)]

    def test_every_kind_of_file_in_every_palette(self):
        pictures = []
        for index, kind in enumerate(KINDS):
            for number, palette in enumerate(PALETTES):
                screen = self.screen_for(kind, index * len(PALETTES) + number)
                pictures.append(self.magick(f"{kind.name}-{palette}.{kind.extension}", screen, [phase(screen, palette)],
                                            kind, palette=palette))
        self.assertImports(pictures)

    def test_scales_and_borders(self):
        cases = (  # scale, border (across, down, tone), palette, kind, screen
            (2, None, "Inkswap", "png-palette-8", 0),
            (3, None, "0xC0", "png-rgb-8", 4),
            (8, None, "0xCD", "png-palette-4", 5),
            (1, (32, 24, 1), "0xC0", "png-palette-4", 1),  # the emulators' 320 x 240
            (2, (32, 24, 2), "0xCD", "png-rgb-8", 4),  # 640 x 480: twice that, not a wide border at 1x
            (1, (48, 52, 7), "0xD7", "gif", 5),  # 352 x 296
            (2, (48, 52, 0), "Inkswap", "bmp-24", 2),
            (3, (8, 4, 13), "0xCD", "bmp-4-palette", 3),  # a bright border
            (2, (16, 0, 6), "0xD7", "png-rgb-16", 4),  # a border at the sides only
            (1, (0, 8, 9), "Inkswap", "gif-interlaced", 5),  # above and below only
            (1, (1, 1, 4), "0xC0", "bmp-os2", 0),
            (1, (128, 96, 3), "Inkswap", "png-palette-8", 1),  # 512 x 384 of noise at 1x: not 2x
            (3, (32, 24, 15), "Inkswap", "png-rgb-8-interlaced", 2),
        )
        pictures = []
        for index, (scale, border, palette, kind_name, screen_index) in enumerate(cases):
            kind, screen = KIND[kind_name], self.colour[screen_index]
            pictures.append(self.magick(f"scaled-{index}.{kind.extension}", screen, [phase(screen, palette)], kind,
                                        scale, border, palette))
        self.assertImports(pictures)

    def test_colours_within_reach_of_a_palette(self):
        """Colours up to 6 off each palette's (more than 16 colours, so that
        palette files take 8 bits a pixel) are read in that palette."""
        def jittered(picture):
            out = bytearray(picture)
            for at in range(len(out)):
                offset = (-6, 0, 6)[(at // 3) % 3]
                out[at] = min(255, max(0, out[at] + offset))
            return bytes(out)

        kinds = (KIND["png-palette-8"], KIND["gif"], BMP_8_PALETTE, KIND["bmp-8-rle"], KIND["bmp-16-565"])
        pictures = []
        for index, (kind, palette) in enumerate((k, p) for k in kinds for p in PALETTES):
            screen = self.colour[index % len(self.colour)]
            pictures.append(self.magick(f"near-{index}.{kind.extension}", screen, [jittered(phase(screen, palette))],
                                        kind, 2, (32, 24, 5), palette))
        self.assertImports(pictures)

    def test_run_coded_rows_of_an_odd_width(self):
        """ImageMagick run-codes a BMP's rows with the padding that brings
        each to a multiple of four bytes: a picture of an odd width has
        runs past its last pixel, within the row's padding."""
        pictures = [self.magick(f"odd-{across}.bmp", self.colour[index], [phase(self.colour[index], "0xC0")],
                                KIND["bmp-8-rle"], 1, (across, across, 4), "0xC0")
                    for index, across in enumerate((1, 3))]
        self.assertImports(pictures)

    def test_colours_off_every_palette(self):
        """Colours 40 off: each pixel takes the nearest of Inkswap's colours,
        and every pixel not of one of them exactly is counted."""
        shifted = {colour(2, True): bytes((215, 0, 0)), colour(4, False): bytes((0, 167, 0)),
                   colour(0, False): bytes((0, 0, 40))}
        inkswap_colours = {colour(n, b) for n in range(8) for b in (False, True)}
        for original, moved in shifted.items():
            nearest = min(inkswap_colours, key=lambda c: sum((x - y) ** 2 for x, y in zip(c, moved)))
            self.assertEqual(nearest, original, "each colour moved goes back to where it was")
        pictures = []
        cases = ((1, None, "png-rgb-8"), (2, (32, 24, 1), "bmp-24"), (1, (4, 4, 10), "gif"))
        for index, (scale, border, kind_name) in enumerate(cases):
            screen = self.colour[index]
            picture = phase(screen)
            pixels = [picture[at:at + 3] for at in range(0, len(picture), 3)]
            recoloured = [shifted.get(pixel, pixel) for pixel in pixels]
            count = sum(1 for pixel in recoloured if pixel not in inkswap_colours)
            self.assertGreater(count, 1000, "the fixture moves many pixels off the palette")
            kind = KIND[kind_name]
            pictures.append(self.magick(f"off-{index}.{kind.extension}", screen, [b"".join(recoloured)], kind, scale,
                                        border, recoloured=count))
            self.assertIsNone(pictures[-1].palette, "the fixture fits no palette")
        self.assertImports(pictures)

    def test_two_phases_of_flash_as_two_frames(self):
        """An animated GIF of both phases (whole frames, or the second as
        ImageMagick optimises it: only what changed, over the first) gives
        its swapping cells FLASH."""
        screens = [self.colour[0], self.colour[5], self.colour[2]]
        for screen in screens:
            self.assertGreater(sum(1 for a in screen[ATTRIBUTES:] if a & 0x80 and a & 7 != (a >> 3) & 7), 100)
        cases = ((1, None, (), "Inkswap"), (2, (32, 24, 3), ("-layers", "Optimize"), "0xC0"),
                 (1, (4, 2, 12), ("-layers", "Optimize"), "0xD7"))
        pictures = []
        for index, (screen, (scale, border, extra, palette)) in enumerate(zip(screens, cases)):
            frames = [phase(screen, palette), phase(screen, palette, swapped=True)]
            pictures.append(self.magick(f"flash-{index}.gif", screen, frames, KIND["gif"], scale, border, palette, extra))
        self.assertImports(pictures)

    def test_clashes_drawn_over_a_picture(self):
        """Shapes ImageMagick draws across cells leave cells of more colours
        than a cell holds: those, and only those, are approximated and
        listed; every other cell shows the drawing."""
        screen = self.colour[4]
        shapes = (("#FF0000", (20, 30, 61, 52)), ("#007F7F", (100, 3, 100, 180)), ("#FFFF00", (200, 100, 255, 191)))
        drawn = bytearray(phase(screen))
        for fill, (left, top, right, bottom) in shapes:
            for y in range(top, bottom + 1):
                for x in range(left, right + 1):
                    drawn[(y * 256 + x) * 3:(y * 256 + x) * 3 + 3] = bytes.fromhex(fill[1:])
        looks = {(c, r): self.drawn_tones(drawn, c, r) for r in range(24) for c in range(32)}
        clashes = [(c, r) for r in range(24) for c in range(32) if not exact_cell(looks[c, r])]
        self.assertGreater(len(clashes), 10)
        draw = ["+antialias"]
        for fill, (left, top, right, bottom) in shapes:
            draw += ["-fill", fill, "-draw", f"rectangle {left},{top} {right},{bottom}"]
        picture = self.magick("clash.png", screen, [phase(screen)], KIND["png-rgb-8"], extra=draw,
                              approximated=len(clashes))._replace(palette=fitting_palette(colours_of(bytes(drawn))))
        file = picture.file
        self.assertEqual(subprocess.run([CONVERT, self.path(file), "rgb:-"], capture_output=True, check=True,
                                        timeout=60).stdout, bytes(drawn), "ImageMagick draws the shapes as the model")
        self.assertInfo([picture])
        run = self.cli("import", file, "--list-cells", "-o", "clash.scr")
        self.assertSucceeded(run)
        listed = " ".join(f"{c},{r}" for c, r in clashes)
        self.assertEqual(run.lines[0].split(" -> ")[0], import_line(file, len(clashes), 0) + ": " + listed)
        made = self.read("clash.scr")
        for (column, row), look in looks.items():
            if (column, row) not in clashes:
                self.assertEqual(cell_tones(made, column, row), look, f"cell {column},{row}")

    @staticmethod
    def drawn_tones(picture, column, row):
        tones = {bytes(tone_colour(t)): t for t in range(16) if t != 8}
        return [tones[bytes(picture[((row * 8 + y) * 256 + column * 8 + x) * 3:][:3])]
                for y in range(8) for x in range(8)]


# The emulator: a snapshot of a 48K Spectrum halted with the screen in its
# memory and the border set, run by Fuse on the free OpenSE BASIC ROM
# without a display (SDL's dummy driver) until a breakpoint ends it, its
# movie turned into frames by fmfconv.

SNA_BORDER = 26  # the header's border byte
SNA_SP = 0xFE50  # the header's stack pointer (snapshot_files' registers)
HALTED = bytes((0xF3, 0x76, 0x18, 0xFD))  # DI; HALT; JR back to the HALT
CODE = 0x8000
FRAMES = 80  # the movie's length: five phases of FLASH, 16 frames each
FUSE_DONE = 42  # the exit code the breakpoint's command gives


def halted_sna(screen, border):
    """A 48K SNA whose program, at CODE, stops the CPU: the machine shows
    the screen and the border for as long as it runs."""
    memory = bytearray(3 * 16384)
    memory[:SCREEN_BYTES] = screen
    memory[CODE - 16384:CODE - 16384 + len(HALTED)] = HALTED
    memory[SNA_SP - 16384:SNA_SP - 16384 + 2] = CODE.to_bytes(2, "little")
    header = bytearray(sna_header())
    header[SNA_BORDER] = border
    return bytes(header) + bytes(memory)


class Showing(NamedTuple):
    """What Fuse showed of a screen: frames of each phase."""
    screen: bytes
    border: int
    plain: list  # the names of the frames (PNG, with an SCR beside) that show the plain phase
    swapped: list
    palette: object  # that the frames' colours fit


def fuse_frames(folder, screen, border):
    """Runs Fuse on the screen until its breakpoint ends it: the PNG and SCR
    frames fmfconv makes of its movie, by frame number."""
    os.makedirs(folder)
    snapshot = os.path.join(folder, "screen.sna")
    with open(snapshot, "wb") as file:
        file.write(halted_sna(screen, border))
    movie = os.path.join(folder, "movie.fmf")
    stop = f"break time 0 if spectrum:frames >= {FRAMES}\ncommands 1\nexit {FUSE_DONE}\nend"
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=folder)
    fuse = subprocess.Popen([FUSE, "--machine", "48", "--rom-48", OPENSE_ROM, "--no-sound",
                             "--no-confirm-actions", "--speed", "1000", "--snapshot", snapshot,
                             "--movie-start", movie, "--debugger-command", stop],
                            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, errors = fuse.communicate(timeout=60)
    finally:
        if fuse.poll() is None:
            fuse.kill()
            fuse.wait()
    if fuse.returncode != FUSE_DONE:
        raise AssertionError(f"fuse-sdl ended with {fuse.returncode}, not by its breakpoint:\n{errors.decode()}")
    for option, extension in (("-G", "png"), ("-S", "scr")):
        subprocess.run([FMFCONV, "-q", option, movie, os.path.join(folder, "frame." + extension)],
                       check=True, capture_output=True, timeout=60)
    frames = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if len(frames) < FRAMES - 2:
        raise AssertionError(f"fmfconv made {len(frames)} frames of {FRAMES}")
    return [os.path.join(folder, name) for name in frames]


FUSE_PALETTE = "0xC0"  # what its frames show, checked against the model below
FUSE_BORDER = (32, 24)


class FuseTest(ConformanceCase):
    """Screenshots of the Spectrum emulator Fuse."""

    @classmethod
    def setUpClass(cls):
        cls.runs = tempfile.mkdtemp(prefix="inkswap-fuse-")
        cls.addClassCleanup(shutil.rmtree, cls.runs, True)
        scene, sweep = generated("scene"), generated("sweep")
        cls.showings = []
        for index, (screen, border) in enumerate(((noise(400), 2), (scene, 1), (sweep, 5), (noise(401), 0))):
            frames = fuse_frames(os.path.join(cls.runs, str(index)), screen, border)
            cls.showings.append(cls.phases_shown(screen, border, frames))

    @staticmethod
    def phases_shown(screen, border, frames):
        """Sorts the frames from the third on (the first show the machine
        starting) by the phase of the screen they show in Fuse's palette
        and border: frames that show neither, caught as FLASH turns, are
        left out."""
        expected = {
            swapped: framed(phase(screen, FUSE_PALETTE, swapped), FUSE_BORDER,
                            tone_colour(border, FUSE_PALETTE))
            for swapped in (False, True)
        }
        shown = subprocess.run([CONVERT, *frames[2:], "rgb:-"], capture_output=True, check=True, timeout=60).stdout
        size = len(expected[False])
        showing = Showing(screen, border, [], [], fitting_palette(colours_of(expected[False])))
        for index, frame in enumerate(frames[2:]):
            pixels = shown[index * size:(index + 1) * size]
            if pixels == expected[False]:
                showing.plain.append(frame)
            elif pixels == expected[True]:
                showing.swapped.append(frame)
        return showing

    def picture(self, showing, frame, name):
        """The frame as a picture of the test's own (the GIF of two made
        already)."""
        if frame:
            shutil.copyfile(frame, self.path(name))
        return Picture(name, showing.screen, showing.palette, 1, (*FUSE_BORDER, showing.border))

    def test_frames_show_the_screens_in_a_palette_of_normal_0xc0(self):
        for showing in self.showings:
            flashes = any(a & 0x80 and a & 7 != (a >> 3) & 7 for a in showing.screen[ATTRIBUTES:])
            self.assertGreater(len(showing.plain), FRAMES // 4, "frames that show the plain phase")
            self.assertEqual(bool(showing.swapped), flashes, "frames that show the swapped phase")
            for frame in showing.plain + showing.swapped:
                with open(frame[:-3] + "scr", "rb") as file:
                    self.assertEqual(file.read(), showing.screen, f"{frame}: fmfconv's SCR of it")

    def test_screenshots_import_as_the_screens_shown(self):
        pictures = [self.picture(showing, showing.plain[-1], f"fuse-{index}.png")
                    for index, showing in enumerate(self.showings)]
        self.assertImports(pictures)
        # The screen fmfconv saved of the same frame, imported into: as it was.
        for showing, picture in zip(self.showings, pictures):
            with open(showing.plain[-1][:-3] + "scr", "rb") as file:
                saved = file.read()
            self.assertScreen(self.import_into(picture, saved, "keep"), saved, f"{picture.file} into fmfconv's SCR")

    def test_both_phases_as_two_frames(self):
        """A GIF of a frame of each phase (what a user records of a flashing
        screen) gives the flashing cells FLASH."""
        pictures = []
        for index, showing in enumerate(self.showings):
            if not showing.swapped:
                continue
            file = f"fuse-flash-{index}.gif"
            made = subprocess.run([CONVERT, "-delay", "32", "-loop", "0", showing.plain[-1], showing.swapped[-1],
                                   self.path(file)], capture_output=True, text=True, timeout=60)
            self.assertEqual(made.returncode, 0, made.stderr)
            pictures.append(self.picture(showing, None, file)._replace(frames=2))
        self.assertGreaterEqual(len(pictures), 2)
        self.assertImports(pictures)


def main():
    global PROGRAM, MAKE_SCREEN
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAM, MAKE_SCREEN = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    cli_test.PROGRAM = PROGRAM  # for CliTestCase.cli
    for program in (PROGRAM, MAKE_SCREEN, CONVERT, FUSE, FMFCONV):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program}: not a program (scripts/setup installs what the test needs)")
    if not os.path.exists(OPENSE_ROM):
        sys.exit(f"{OPENSE_ROM}: missing (scripts/setup installs opense-basic)")
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])


if __name__ == "__main__":
    main()
