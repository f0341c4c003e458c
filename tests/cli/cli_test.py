"""End-to-end tests of inkswap-cli, run as a user runs it from a shell: every
command on every kind of file it reads, the files it writes compared byte
for byte with the ones the Python builders make from the screens the model
corrects, its pictures decoded by ImageMagick and compared pixel for pixel
with the model's, its batches, errors, exit codes and standard input, and
the emulator's own tools reading what it wrote.

    python3 tests/cli/cli_test.py <inkswap-cli> [unittest options]
"""

import functools
import gzip
import io
import json
import os
import pty
import random
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave
import zipfile
import zlib
from typing import Callable, NamedTuple

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from screen_reference import (  # noqa: E402
    ATTRIBUTES,
    SCREEN_BYTES,
    bitmap_offset,
    colour,
    correct_all_cells,
    correct_cell,
    expected_picture,
    expected_rows,
    first_difference,
    ink_count,
)
from snapshot_files import (  # noqa: E402
    SNA48_SIZE,
    changed_banks,
    memory_48,
    memory_128,
    pages,
    sna48,
    sna128,
    szx,
    szx_128,
    szx_chunks,
    timex_page,
    z80_128,
    z80_v3,
)
from tape_files import (  # noqa: E402
    checksum,
    custom_block,
    data_block,
    plus3dos_file,
    program_header,
    screen_block,
    screen_header,
    tap_file,
    tzx_attached_screen,
    tzx_file,
    tzx_standard,
    tzx_text,
    tzx_turbo,
)
from screen_reference import shown_colours  # noqa: E402
from zx0_reference import from_rcs, unpack_zx0  # noqa: E402

PROGRAM = None  # the program under test, from the first argument
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"
OLD_TIME = 946684800  # 2000-01-01: inputs are dated back so that any write shows
COMMANDS = ("info", "correct-all", "correct", "export", "extract", "insert", "import", "pack", "correct-for-size")


def noise(seed, size=SCREEN_BYTES):
    """A screen file's worth of random bytes, the same for the same seed: as
    inkswap_driver.noise, whose module reads the window's layout from the
    GUI sources when imported and drives the program under Wine."""
    generator = random.Random(seed)
    return bytes(generator.randrange(256) for _ in range(size))


def without_flash(screen):
    changed = bytearray(screen)
    for at in range(ATTRIBUTES, ATTRIBUTES + 768):
        changed[at] &= 0x7F
    return bytes(changed)


def all_corrected(screen):
    changed = bytearray(screen)
    correct_all_cells(changed)
    return bytes(changed)


def cells_corrected(screen, cells):
    changed = bytearray(screen)
    for column, row in cells:
        correct_cell(changed, column, row)
    return bytes(changed)


def flashing_cells(screen):
    return sum(1 for at in range(ATTRIBUTES, ATTRIBUTES + 768) if screen[at] & 0x80)


def cells_to_correct(screen):
    return sum(1 for row in range(24) for column in range(32) if ink_count(screen, column, row) > 32)


def cells_changed(before, after):
    """The cells whose pixels or colours differ between two screens."""
    def cell(screen, column, row):
        return [screen[bitmap_offset(column, row, line)] for line in range(8)] + [screen[ATTRIBUTES + row * 32 + column]]
    return sum(1 for row in range(24) for column in range(32) if cell(before, column, row) != cell(after, column, row))


def corrected_line(count, dry_run=False):
    """A result line's report of the cells a correction changed."""
    if count == 0:
        return "no cell to correct"
    return f"{count} cell{'s' if count != 1 else ''} {'would be corrected' if dry_run else 'corrected'}"


BITMAP_ONLY = 6144
BITMAP_ONLY_COLOURS = bytes([0x38]) * 768  # black ink on white paper


def with_colours(bitmap):
    """The screen a bitmap-only file shows."""
    return bytes(bitmap) + BITMAP_ONLY_COLOURS


def z80_page_at(data, number):
    """Where the page of that number starts (its length) in a Z80 of version 2 or 3."""
    at = 32 + int.from_bytes(data[30:32], "little")
    while data[at + 2] != number:
        at += 3 + int.from_bytes(data[at:at + 2], "little")
    return at


# Why files are refused, as the error line says it after the file's name.
NOT_A_KIND = "not a kind of file Inkswap reads"
UNREADABLE = "cannot be read whole: it could not be opened, or it changed while it was read"
TOO_LARGE = "too large: Inkswap reads files of up to 64 MiB"
NO_SCREEN = "holds no screen"
NO_ATTRIBUTES = "is a bitmap-only screen: it has no attributes, which corrections and inserted screens need"


def plus3dos_with(screen, type_byte=3, checksum_off=0):
    """plus3dos_file with another file type in its header, the header's
    checksum kept right, or off by checksum_off."""
    data = bytearray(plus3dos_file(screen))
    data[15] = type_byte
    data[127] = (sum(data[:127]) & 0xFF) ^ checksum_off
    return bytes(data)


def damaged_in_place(damage):
    return f"is damaged ({damage}): Inkswap writes into it only with --force"


# Files of kinds Inkswap does not read, real ones (their own readers take
# them), padded to an exact size where the size is what could pass them for
# a kind Inkswap reads.

def zip_archive(size):
    """A blank screen deflated and a stored member that pads the archive to size bytes."""
    def build(padding):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as archive:
            archive.writestr(zipfile.ZipInfo("title.scr"), bytes(SCREEN_BYTES), zipfile.ZIP_DEFLATED)
            archive.writestr(zipfile.ZipInfo("padding"), bytes(padding), zipfile.ZIP_STORED)
        return buffer.getvalue()
    return build(size - len(build(0)))


def gzip_file(data, size=None):
    """data in one gzip member, padded to size bytes by the header's comment."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    deflated = packer.compress(data) + packer.flush()
    trailer = zlib.crc32(data).to_bytes(4, "little") + len(data).to_bytes(4, "little")
    if size is None:
        return b"\x1f\x8b\x08\x00" + bytes(4) + b"\x02\x03" + deflated + trailer
    comment = b"c" * (size - 10 - len(deflated) - len(trailer) - 1) + b"\x00"
    return b"\x1f\x8b\x08\x10" + bytes(4) + b"\x02\x03" + comment + deflated + trailer


def png_image(size):
    """16 x 16 grey pixels, padded by a text chunk."""
    def chunk(kind, data):
        return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", (16).to_bytes(4, "big") * 2 + bytes([8, 0, 0, 0, 0]))
    head += chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + bytes(range(0, 256, 16)) for _ in range(16))))
    end = chunk(b"IEND", b"")
    return head + chunk(b"tEXt", b"Comment\x00".ljust(size - len(head) - len(end) - 12, b".")) + end


def gif_image(size):
    """One pixel, padded by a comment in sub-blocks of up to 255 bytes."""
    head = b"GIF89a" + bytes([1, 0, 1, 0, 0x80, 0, 0]) + b"\x00\x00\x00\xff\xff\xff"
    image = b"\x2c" + bytes([0, 0, 0, 0, 1, 0, 1, 0, 0]) + b"\x02\x02\x44\x01\x00"
    blocks, left = b"", size - len(head) - len(image) - 4  # the comment's introducer and end, the trailer
    while left:
        length = 254 if left == 257 else min(255, left - 1)  # never leave a single byte
        blocks += bytes([length]) + b"c" * length
        left -= 1 + length
    return head + b"\x21\xfe" + blocks + b"\x00" + image + b"\x3b"


def wav_recording(size):
    """8-bit mono silence after the 44-byte header."""
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as recording:
        recording.setnchannels(1)
        recording.setsampwidth(1)
        recording.setframerate(44100)
        recording.writeframes(b"\x80" * (size - 44))
    return buffer.getvalue()


def scl_image(screen):
    """An .scl archive of one CODE file, the screen in 27 sectors, and the
    sum of every byte before it."""
    return scl_archive([TrdosFile("title", "C", 16384, bytes(screen))])


# The files of every kind, built by the builders from the screens in the
# order the file shows them; `written` is the set of screens (by index) a
# save has put back, which makes a tape block's checksum right.

SHOWS_BANK_7 = 0x18  # bit 3 of port 0x7FFD, and ROM 1
SHOWS_BANK_5_PAGED = 0x15  # bank 5 shown and paged in at 0xC000: an SNA holds it twice
LOADER = bytes([0x00, 0x0A, 0x05, 0x00, 0xEF, 0x22, 0x22, 0xAF, 0x0D])


def game_tap(screens, written=()):
    """A loader, the screen "loading", code, and a headerless screen whose
    block's checksum is wrong until it is saved."""
    first, second = screens
    return tap_file([
        program_header("game", len(LOADER)),
        data_block(0xFF, LOADER),
        screen_header("loading"),
        screen_block(first),
        data_block(0xFF, noise(70, 500)),
        screen_block(second, wrong_checksum=1 not in written),
    ])


def game_tzx(screens, written=()):
    """A named screen in standard blocks, a headerless one in a turbo block,
    the attached loading screen "Title"."""
    first, second, third = screens
    return tzx_file([
        tzx_standard(screen_header("intro")),
        tzx_standard(screen_block(first)),
        tzx_text("A tape"),
        tzx_turbo(screen_block(second)),
        tzx_attached_screen(third, "Title", 1),
    ])


class Kind(NamedTuple):
    file: str
    text: str  # the kind as info writes it
    json: str
    machine: object
    labels: tuple  # (name, bank) of each screen
    build: Callable
    seeds: tuple  # of the screens' noise

    @property
    def screens(self):
        return tuple(noise(seed) for seed in self.seeds)

    @property
    def original(self):
        return self.build(self.screens)

    @property
    def tape(self):
        return self.json in ("tap", "tzx")

    def checksum_wrong(self, index):
        """Whether the screen's block has a wrong checksum (game_tap's second)."""
        return self.json == "tap" and index == 1

    def mended(self, index, dry_run=False):
        """The end of the result line of a change to the screen."""
        if not self.checksum_wrong(index):
            return ""
        return ", checksum would be mended" if dry_run else ", checksum mended"

    def output(self, index, extension):
        """The name export and extract give the screen."""
        stem = self.file.rsplit(".", 1)[0]
        name, bank = self.labels[index]
        if self.tape:
            return f"{stem} {name or f'screen {index + 1}'}.{extension}"
        if bank is not None:
            return f"{stem} bank {bank}.{extension}"
        return f"{stem}.{extension}"


KINDS = (
    Kind("title.scr", "screen", "raw", None, ((None, None),), lambda s, w=(): s[0], (1,)),
    Kind("disk.p3d", "+3DOS file", "plus3dos", None, ((None, None),), lambda s, w=(): plus3dos_file(s[0]), (2,)),
    Kind("game.tap", "TAP tape", "tap", None, (("loading", None), (None, None)), game_tap, (3, 4)),
    Kind("tape.tzx", "TZX tape", "tzx", None, (("intro", None), (None, None), ("Title", None)), game_tzx, (5, 6, 7)),
    Kind("small.sna", "SNA snapshot (Spectrum 48K)", "sna", "Spectrum 48K", ((None, None),), lambda s, w=(): sna48(s[0]), (8,)),
    # An SNA does not say which machine of the 128K family saved it.
    Kind("big.sna", "SNA snapshot (128K)", "sna", "128K", ((None, 5), (None, 7)),
         lambda s, w=(): sna128(s[0], s[1], SHOWS_BANK_5_PAGED), (9, 10)),
    Kind("game.z80", "Z80 snapshot (Spectrum 128K)", "z80", "Spectrum 128K", ((None, 7), (None, 5)),
         lambda s, w=(): z80_128(s[1], s[0], SHOWS_BANK_7), (11, 12)),
    Kind("state.szx", "SZX snapshot (Spectrum 128K)", "szx", "Spectrum 128K", ((None, 7), (None, 5)),
         lambda s, w=(): szx_128(s[1], s[0], SHOWS_BANK_7), (13, 14)),
)
KIND = {kind.file: kind for kind in KINDS}
MANY = [kind for kind in KINDS if len(kind.seeds) > 1]


# The end of info's line of a screen: its packed sizes (PackTest checks
# them; the other tests read the lines without them).
PACKED_PART = re.compile(r", packed ZX0 ([\d,]+) bytes, RCS\+ZX0 ([\d,]+) bytes$")


def packed_sizes(line):
    """The packed sizes on an info line of a screen, as numbers."""
    found = PACKED_PART.search(line)
    return tuple(int(size.replace(",", "")) for size in found.groups()) if found else None


class Run(NamedTuple):
    code: int
    stdout: bytes
    stderr: str

    @property
    def lines(self):
        return [PACKED_PART.sub("", line) for line in self.stdout.decode().splitlines()]

    @property
    def json(self):
        """info --json's document, without each screen's packed sizes."""
        document = json.loads(self.stdout)
        for entry in document["files"]:
            for screen in entry["screens"]:
                screen.pop("packed")
        return document

    @property
    def errors(self):
        return self.stderr.splitlines()


def rgb(path, coalesce=False):
    """The picture's pixels as red, green, blue bytes, frame after frame."""
    args = [CONVERT, path] + (["-coalesce"] if coalesce else []) + ["rgb:-"]
    return subprocess.run(args, capture_output=True, check=True, timeout=60).stdout


class CliTestCase(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="inkswap-cli-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
        os.utime(path, (OLD_TIME, OLD_TIME))
        return path

    def read(self, name):
        with open(self.path(name), "rb") as file:
            return file.read()

    def put(self, *kinds):
        """Writes the kinds' files; their names."""
        for kind in kinds:
            self.write(kind.file, kind.original)
        return [kind.file for kind in kinds]

    def listing(self, folder=""):
        return sorted(os.listdir(self.path(folder)))

    def cli(self, *args, stdin=b""):
        done = subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, cwd=self.folder, timeout=120)
        return Run(done.returncode, done.stdout, done.stderr.decode(errors="replace"))

    def assertRan(self, run, code=0):
        self.assertEqual(run.code, code, f"exit {run.code}, stderr:\n{run.stderr}")

    def assertSucceeded(self, run):
        self.assertRan(run, 0)
        self.assertEqual(run.stderr, "")

    def assertUntouched(self, kind, name=None):
        """The file is the one written at the start, and was not written again."""
        path = self.path(name or kind.file)
        self.assertEqual(self.read(path), kind.original, path)
        self.assertEqual(os.stat(path).st_mtime, OLD_TIME, f"{path} written again")

    def assertHolds(self, kind, name, screens, written):
        """The file is the kind's original with the screens put back: byte for
        byte as the builders make it; an SZX by its pages and chunks, the
        changed page compressed again as it was."""
        data = self.read(name)
        expected = kind.build(screens, written)
        if kind.json != "szx":
            self.assertEqual(data, expected, f"{name} is not the file built with the corrected screens")
            return
        original = kind.original
        self.assertEqual(data[:8], original[:8])
        self.assertEqual(pages(data, name), pages(expected, name), name)
        changed = changed_banks(original, expected, name)
        before, after = szx_chunks(original), szx_chunks(data)
        self.assertEqual([c for c, _ in before], [c for c, _ in after], "the same chunks in the same order")
        for (chunk_id, old), (_, new) in zip(before, after):
            if chunk_id == b"RAMP" and old[2] in changed:
                self.assertEqual(new[:2], old[:2], "the page's flags, compressed as it was")
            else:
                self.assertEqual(new, old, chunk_id)

    def assertPicture(self, actual, screen, view, grid, scale, swapped=False):
        rows = expected_rows(screen, 1 if view == "colour" else 0, -1, grid, scale, swapped)
        width = 256 * scale * 3
        self.assertEqual(len(actual), width * len(rows), "the picture's size")
        if actual != b"".join(rows):
            got = [actual[y * width:(y + 1) * width] for y in range(len(rows))]
            self.fail(first_difference(got, rows))

    def assertTapeReads(self, name):
        listed = subprocess.run(["tzxlist", self.path(name)], capture_output=True, text=True, timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertNotIn("(FAIL)", listed.stdout, name)

    def assertSnapshotReads(self, name):
        dumped = subprocess.run(["snapdump", self.path(name)], capture_output=True, text=True, timeout=60)
        self.assertEqual(dumped.returncode, 0, f"snapdump {name}: {dumped.stderr}")


def info_lines(kind, name=None):
    """The lines info writes for the kind's file, each as the strings it may
    be: a 48K snapshot's screen may or may not name its bank 5."""
    count = len(kind.seeds)
    lines = [(f"{name or kind.file}: {kind.text}, {count} screen{'s' if count != 1 else ''}",)]
    for index, (screen, (label, bank)) in enumerate(zip(kind.screens, kind.labels)):
        wrong = kind.checksum_wrong(index)
        counts = f": {flashing_cells(screen)} flashing cells, {cells_to_correct(screen)} cells to correct"
        counts += " (checksum wrong)" if wrong else ""
        head = f"  screen {index + 1}" + (f' "{label}"' if label else "") + (f" (bank {bank})" if bank else "")
        lines.append((head + counts, head + " (bank 5)" + counts) if kind.machine == "Spectrum 48K" else (head + counts,))
    return lines


class InfoTest(CliTestCase):
    def assertInfo(self, actual, expected):
        self.assertEqual(len(actual), len(expected), actual)
        for line, choices in zip(actual, expected):
            self.assertIn(line, choices)

    def test_info_describes_every_kind_and_counts_from_the_model(self):
        names = self.put(*KINDS)
        run = self.cli("info", *names)
        self.assertSucceeded(run)
        self.assertInfo(run.lines, [line for kind in KINDS for line in info_lines(kind)])
        self.assertEqual(self.listing(), sorted(names))
        for kind in KINDS:
            self.assertUntouched(kind)

    def test_info_json_describes_every_kind(self):
        names = self.put(*KINDS)
        run = self.cli("info", "--json", *names)
        self.assertSucceeded(run)
        document = run.json
        self.assertEqual(list(document), ["files"])
        self.assertEqual([entry["file"] for entry in document["files"]], names)
        for kind, entry in zip(KINDS, document["files"]):
            with self.subTest(kind=kind.file):
                screens = [
                    {"number": index + 1, "name": label, "bank": bank, "display": None, "custom": False,
                     "checksumWrong": kind.checksum_wrong(index),
                     "flashingCells": flashing_cells(screen), "cellsToCorrect": cells_to_correct(screen),
                     "member": None, "memberMachine": None}
                    for index, (screen, (label, bank)) in enumerate(zip(kind.screens, kind.labels))
                ]
                if kind.machine == "Spectrum 48K" and entry["screens"] and entry["screens"][0].get("bank") == 5:
                    screens[0]["bank"] = 5  # a 48K machine's screen is in its bank 5
                self.assertEqual(entry, {"file": kind.file, "kind": kind.json, "machine": kind.machine, "damage": None, "picture": None,
                                         "screens": screens, "passedOver": []})

    def test_info_leaves_failed_files_out_and_names_each_on_stderr(self):
        tap, raw = KIND["game.tap"], KIND["title.scr"]
        self.put(tap, raw)
        self.write("junk.bin", noise(20, 1000))
        z80 = KIND["game.z80"].original
        first_page = z80_page_at(z80, 3)
        self.write("broken.z80", z80[:first_page + 100])
        files = ("junk.bin", "game.tap", "missing.scr", "broken.z80", "title.scr")
        run = self.cli("info", *files)
        self.assertRan(run, 1)
        self.assertInfo(run.lines, info_lines(tap) + info_lines(raw))
        self.assertEqual(run.errors, [
            f"inkswap-cli: junk.bin: {NOT_A_KIND}",
            f"inkswap-cli: missing.scr: {UNREADABLE}",
            f"inkswap-cli: broken.z80: damaged: the page at byte {first_page:,} runs past the end",
        ])
        run = self.cli("info", "--json", *files)
        self.assertRan(run, 1)
        self.assertEqual([entry["file"] for entry in run.json["files"]], ["game.tap", "title.scr"])
        self.assertEqual(len(run.errors), 3)

    def test_info_reads_standard_input(self):
        tap = KIND["game.tap"]
        run = self.cli("info", "-", stdin=tap.original)
        self.assertSucceeded(run)
        self.assertInfo(run.lines, info_lines(tap, "-"))
        run = self.cli("info", "-", stdin=b"not a screen")
        self.assertRan(run, 1)
        self.assertEqual(run.errors, [f"inkswap-cli: -: {NOT_A_KIND}"])


class CorrectTest(CliTestCase):
    def test_correct_all_writes_the_first_screen_of_every_kind_in_place(self):
        names = self.put(*KINDS)
        run = self.cli("correct-all", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen 1: {cells_to_correct(kind.screens[0])} cells corrected" for kind in KINDS])
        self.assertEqual(self.listing(), sorted(names), "no file left beside them")
        for kind in KINDS:
            with self.subTest(kind=kind.file):
                screens = list(kind.screens)
                screens[0] = all_corrected(screens[0])
                self.assertHolds(kind, kind.file, screens, {0})

    def test_all_screens_and_one_chosen_screen(self):
        names = self.put(*MANY)
        run = self.cli("correct-all", "--all-screens", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen {index + 1}: {cells_to_correct(screen)} cells corrected{kind.mended(index)}"
                                     for kind in MANY for index, screen in enumerate(kind.screens)])
        for kind in MANY:
            with self.subTest(kind=kind.file):
                self.assertHolds(kind, kind.file, [all_corrected(s) for s in kind.screens], set(range(len(kind.seeds))))
        # The second screen alone: in a tape its checksum is made right.
        self.put(*MANY)
        run = self.cli("correct-all", "--screen", "2", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen 2: {cells_to_correct(kind.screens[1])} cells corrected{kind.mended(1)}"
                                     for kind in MANY])
        for kind in MANY:
            with self.subTest(kind=kind.file, screen=2):
                screens = list(kind.screens)
                screens[1] = all_corrected(screens[1])
                self.assertHolds(kind, kind.file, screens, {1})

    def test_written_files_are_read_by_the_emulators_tools(self):
        names = self.put(*KINDS)
        self.assertSucceeded(self.cli("correct-all", "--all-screens", *names))
        for kind in KINDS:
            if kind.tape:
                self.assertTapeReads(kind.file)
            elif kind.machine:
                self.assertSnapshotReads(kind.file)

    def test_correct_cells_in_order(self):
        cells = ((0, 0), (31, 23), (12, 3))
        operands = [f"{x},{y}" for x, y in cells]
        names = self.put(*KINDS)
        run = self.cli("correct", *operands, *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{name}: screen 1: 3 cells corrected" for name in names])
        for kind in KINDS:
            with self.subTest(kind=kind.file):
                screens = list(kind.screens)
                screens[0] = cells_corrected(screens[0], cells)
                self.assertHolds(kind, kind.file, screens, {0})
        tzx, z80 = KIND["tape.tzx"], KIND["game.z80"]
        self.put(tzx, z80)
        run = self.cli("correct", "7,7", "--all-screens", "tape.tzx", "game.z80")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen {i + 1}: 1 cell corrected"
                                     for kind in (tzx, z80) for i in range(len(kind.seeds))])
        for kind in (tzx, z80):
            self.assertHolds(kind, kind.file, [cells_corrected(s, [(7, 7)]) for s in kind.screens], set(range(len(kind.seeds))))

    def test_the_cells_counted_are_those_changed_and_an_unchanged_file_is_not_written(self):
        raw = KIND["title.scr"]
        screen = raw.screens[0]
        # A cell named twice is given back: it counts only when named an odd number of times.
        for cells in (((3, 4), (3, 4)), ((3, 3), (4, 4), (3, 3)), ((3, 4), (3, 4), (3, 4)),
                      ((0, 0), (1, 1), (0, 0), (2, 2), (31, 23))):
            with self.subTest(cells=cells):
                self.put(raw)
                after = cells_corrected(screen, cells)
                operands = [f"{x},{y}" for x, y in cells]
                run = self.cli("correct", "--dry-run", *operands, "title.scr")
                self.assertSucceeded(run)
                self.assertEqual(run.lines, [f"title.scr: screen 1: {corrected_line(cells_changed(screen, after), True)}"])
                run = self.cli("correct", *operands, "title.scr")
                self.assertSucceeded(run)
                self.assertEqual(run.lines, [f"title.scr: screen 1: {corrected_line(cells_changed(screen, after))}"])
                if after == screen:
                    self.assertUntouched(raw)
                else:
                    self.assertEqual(self.read("title.scr"), after)
        # Nothing to correct, one cell to correct.
        blank = bytes(SCREEN_BYTES)
        one = bytearray(blank)
        for line in range(8):
            one[bitmap_offset(4, 5, line)] = 0xFF  # all 64 pixels set
        self.write("blank.scr", blank)
        self.write("one.scr", bytes(one))
        run = self.cli("correct-all", "blank.scr", "one.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["blank.scr: screen 1: no cell to correct", "one.scr: screen 1: 1 cell corrected"])
        self.assertEqual(os.stat(self.path("blank.scr")).st_mtime, OLD_TIME, "blank.scr written")
        self.assertEqual(self.read("one.scr"), cells_corrected(one, [(4, 5)]))

    def test_a_mended_checksum_is_reported(self):
        tap = KIND["game.tap"]
        self.put(tap)
        new = noise(41)
        self.write("new.scr", new)
        run = self.cli("correct", "0,0", "--screen", "2", "--dry-run", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 2: 1 cell would be corrected, checksum would be mended"])
        # A screen left as it was keeps its wrong checksum: nothing is written.
        run = self.cli("correct", "3,4", "3,4", "--screen", "2", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 2: no cell to correct"])
        self.assertUntouched(tap)
        run = self.cli("insert", "new.scr", "--all-screens", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 1: screen put in", "game.tap: screen 2: screen put in, checksum mended"])
        self.assertHolds(tap, "game.tap", [new, new], {0, 1})
        self.assertTapeReads("game.tap")
        # Mended once, it is right from then on.
        run = self.cli("correct", "0,0", "--screen", "2", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 2: 1 cell corrected"])
        self.assertHolds(tap, "game.tap", [new, cells_corrected(new, [(0, 0)])], {0, 1})

    def test_output_file_and_folder_leave_the_input_untouched(self):
        tap, z80 = KIND["game.tap"], KIND["game.z80"]
        names = self.put(*KINDS)
        run = self.cli("correct-all", "-o", "fixed.z80", "game.z80")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"game.z80: screen 1: {cells_to_correct(z80.screens[0])} cells corrected"])
        self.assertHolds(z80, "fixed.z80", [all_corrected(z80.screens[0]), z80.screens[1]], {0})
        self.assertUntouched(z80)
        os.mkdir(self.path("out"))
        run = self.cli("correct", "1,2", "--output-dir", "out", "--screen", "2", "game.tap", "big.sna")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 2: 1 cell corrected, checksum mended", "big.sna: screen 2: 1 cell corrected"])
        self.assertEqual(self.listing("out"), ["big.sna", "game.tap"])
        for kind in (tap, KIND["big.sna"]):
            self.assertHolds(kind, f"out/{kind.file}", [kind.screens[0], cells_corrected(kind.screens[1], [(1, 2)])], {1})
            self.assertUntouched(kind)
        self.assertTapeReads("out/game.tap")
        # A file with nothing to correct still goes to its output.
        self.write("blank.scr", bytes(SCREEN_BYTES))
        run = self.cli("correct-all", "-o", "copy.scr", "blank.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["blank.scr: screen 1: no cell to correct"])
        self.assertEqual(self.read("copy.scr"), bytes(SCREEN_BYTES))
        self.assertEqual(self.listing(), sorted(names + ["blank.scr", "copy.scr", "fixed.z80", "out"]))

    def test_dry_run_writes_nothing(self):
        names = self.put(*KINDS)
        os.mkdir(self.path("out"))
        run = self.cli("correct-all", "--dry-run", "--all-screens", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen {index + 1}: {cells_to_correct(screen)} cells would be corrected"
                                     f"{kind.mended(index, dry_run=True)}"
                                     for kind in KINDS for index, screen in enumerate(kind.screens)])
        run = self.cli("correct", "0,0", "1,1", "--dry-run", "--output-dir", "out", "game.tap", "game.z80")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 1: 2 cells would be corrected", "game.z80: screen 1: 2 cells would be corrected"])
        run = self.cli("correct-all", "--dry-run", "-o", "fixed.tap", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(self.listing(), sorted(names + ["out"]))
        self.assertEqual(self.listing("out"), [])
        for kind in KINDS:
            self.assertUntouched(kind)

    def test_one_bad_file_among_good_ones(self):
        raw, tap, tzx = KIND["title.scr"], KIND["game.tap"], KIND["tape.tzx"]
        self.put(raw, tap)
        broken = KIND["game.z80"].original[:-1]
        self.write("broken.z80", broken)
        run = self.cli("correct-all", "title.scr", "broken.z80", "game.tap")
        self.assertRan(run, 1)
        damage = f"the page at byte {z80_page_at(broken, 10):,} runs past the end"
        self.assertEqual(run.errors, [f"inkswap-cli: broken.z80: is damaged ({damage}): Inkswap writes into it only with --force"])
        self.assertEqual(run.lines, [f"title.scr: screen 1: {cells_to_correct(raw.screens[0])} cells corrected",
                                     f"game.tap: screen 1: {cells_to_correct(tap.screens[0])} cells corrected"])
        self.assertEqual(self.read("broken.z80"), broken)
        self.assertHolds(raw, "title.scr", [all_corrected(raw.screens[0])], {0})
        self.assertHolds(tap, "game.tap", [all_corrected(tap.screens[0]), tap.screens[1]], {0})
        # Only the tape of three screens has a third.
        self.put(raw, tap, tzx)
        run = self.cli("correct-all", "--screen", "3", "game.tap", "tape.tzx", "title.scr")
        self.assertRan(run, 1)
        self.assertEqual(run.errors, ["inkswap-cli: game.tap: has no screen 3", "inkswap-cli: title.scr: has no screen 3"])
        self.assertEqual(run.lines, [f"tape.tzx: screen 3: {cells_to_correct(tzx.screens[2])} cells corrected"])
        self.assertHolds(tzx, "tape.tzx", [*tzx.screens[:2], all_corrected(tzx.screens[2])], {2})
        self.assertUntouched(tap)
        self.assertUntouched(raw)

    def test_standard_input_goes_to_standard_output(self):
        for kind in (KIND["game.tap"], KIND["game.z80"], KIND["title.scr"]):
            with self.subTest(kind=kind.file):
                run = self.cli("correct-all", "--all-screens", "-", stdin=kind.original)
                self.assertSucceeded(run)
                screens = [all_corrected(s) for s in kind.screens]
                self.assertEqual(run.stdout, kind.build(screens, set(range(len(screens)))))
        self.assertEqual(self.listing(), [])


PICTURES = (
    # format, scale, view, grid; the first with the defaults
    ("png", 1, "colour", False),
    ("png", 1, "bitmap", True),
    ("png", 3, "colour", True),
    ("png", 3, "bitmap", False),
    ("png", 8, "colour", True),
    ("png", 8, "bitmap", False),
    ("gif", 1, "bitmap", True),
)


def png_header(data):
    """Width, height, bit depth and colour type from the IHDR chunk."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big"), data[24], data[25]


def gif_loops_forever(data):
    """Whether the GIF has the NETSCAPE2.0 extension with a loop count of 0."""
    at = data.find(b"\x21\xff\x0bNETSCAPE2.0\x03\x01")
    return at >= 0 and data[at + 16:at + 18] == b"\x00\x00"


# The normal level of each palette's colours (bright is 0xFF in all);
# greyscale is the luminance of Inkswap's colours.
PALETTE_LEVELS = {"inkswap": 0x7F, "c0": 0xC0, "cd": 0xCD, "d7": 0xD7}


def palette_colour(palette, number, bright):
    if palette == "grey":
        red, green, blue = colour(number, bright)
        grey = round(0.299 * red + 0.587 * green + 0.114 * blue)
        return bytes((grey, grey, grey))
    level = 255 if bright else PALETTE_LEVELS[palette]
    return bytes((((number >> 1) & 1) * level, ((number >> 2) & 1) * level, (number & 1) * level))


def framed_rows(screen, palette, border, grid, scale):
    """The colour view's rows in the palette, inside a border of colour
    number border (none when None): 32 Spectrum pixels left and right, 24
    above and below."""
    shown = {colour(n, b): palette_colour(palette, n, b) for n in range(8) for b in (0, 0x40)}
    rows = [
        b"".join(shown[row[x:x + 3]] for x in range(0, len(row), 3))
        for row in expected_rows(screen, 1, -1, grid, scale)
    ]
    if border is None:
        return rows
    side = palette_colour(palette, border, False)
    band = [side * (320 * scale)] * (24 * scale)
    return band + [side * (32 * scale) + row + side * (32 * scale) for row in rows] + band


class ExportTest(CliTestCase):
    def gif_delays(self, name):
        shown = subprocess.run([IDENTIFY, "-format", "%T\n", self.path(name)], capture_output=True, text=True, check=True)
        return shown.stdout.split()

    def test_pictures_match_the_model(self):
        raw = KIND["title.scr"]
        screen = raw.screens[0]
        self.put(raw)
        for index, (form, scale, view, grid) in enumerate(PICTURES):
            with self.subTest(format=form, scale=scale, view=view, grid=grid):
                output = f"picture{index}.{form}"
                options = [] if index == 0 else ["--format", form, "--scale", str(scale), "--view", view]
                run = self.cli("export", *options, *(["--grid"] if grid else []), "-o", output, "title.scr")
                self.assertSucceeded(run)
                self.assertEqual(run.lines, [f"title.scr: screen 1 -> {output}"])
                data = self.read(output)
                if form == "png":
                    header = png_header(data)
                    self.assertIsNotNone(header, "a PNG")
                    width, height, depth, colour_type = header
                    self.assertEqual((width, height, colour_type), (256 * scale, 192 * scale, 3), "a palette image")
                    self.assertIn(depth, (1, 2, 4, 8))
                else:
                    self.assertEqual(data[:4], b"GIF8")
                    self.assertEqual(len(self.gif_delays(output)), 1)
                self.assertPicture(rgb(self.path(output)), screen, view, grid, scale)
        self.assertUntouched(raw)

    def test_palettes_and_borders_match_the_model(self):
        raw = KIND["title.scr"]
        screen = raw.screens[0]
        self.put(raw)
        cases = (
            (["--palette", "c0", "--border", "2"], "c0", 2, False, 1),
            (["--palette=grey", "--border=white", "--grid", "--scale", "2"], "grey", 7, True, 2),
            (["--palette", "cd"], "cd", None, False, 1),
            (["--palette", "d7", "--border", "cyan", "--scale", "3"], "d7", 5, False, 3),
            (["--border", "--grid"], "inkswap", 0, True, 1),  # a raw screen gives no colour: black
        )
        for index, (options, palette, border, grid, scale) in enumerate(cases):
            with self.subTest(options=options):
                output = f"framed{index}.png"
                run = self.cli("export", *options, "-o", output, "title.scr")
                self.assertSucceeded(run)
                frame = 0 if border is None else 1
                width, height, _, colour_type = png_header(self.read(output))
                self.assertEqual((width, height, colour_type), ((256 + 64 * frame) * scale, (192 + 48 * frame) * scale, 3))
                expected = framed_rows(screen, palette, border, grid, scale)
                actual = rgb(self.path(output))
                size = width * 3
                if actual != b"".join(expected):
                    self.fail(first_difference([actual[y * size:(y + 1) * size] for y in range(height)], expected))
        self.assertUntouched(raw)

    def test_border_without_a_colour_is_the_files(self):
        # A 48K SNA's header keeps the border colour in its last byte.
        screen = noise(31)
        snapshot = bytearray(sna48(screen))
        snapshot[26] = 2
        self.write("red.sna", bytes(snapshot))
        run = self.cli("export", "--border", "--format", "gif", "-o", "red.gif", "red.sna")
        self.assertSucceeded(run)
        frames = rgb(self.path("red.gif"), coalesce=True)
        first = b"".join(framed_rows(screen, "inkswap", 2, False, 1))
        self.assertEqual(frames[:len(first)], first, "red around the picture")
        # A colour given wins over the file's.
        run = self.cli("export", "--border", "blue", "-o", "blue.png", "red.sna")
        self.assertSucceeded(run)
        self.assertEqual(rgb(self.path("blue.png")), b"".join(framed_rows(screen, "inkswap", 1, False, 1)))

    def test_gif_of_flashing_cells_has_both_phases(self):
        flashing, steady = KIND["title.scr"].screens[0], without_flash(noise(30))
        self.assertGreater(flashing_cells(flashing), 0)
        self.write("flash.scr", flashing)
        self.write("steady.scr", steady)
        run = self.cli("export", "--format", "gif", "--scale", "3", "--grid", "flash.scr", "steady.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["flash.scr: screen 1 -> flash.gif", "steady.scr: screen 1 -> steady.gif"])
        self.assertEqual(self.gif_delays("flash.gif"), ["32", "32"])
        self.assertTrue(gif_loops_forever(self.read("flash.gif")), "loops forever")
        frames = rgb(self.path("flash.gif"), coalesce=True)
        size = len(frames) // 2
        self.assertPicture(frames[:size], flashing, "colour", True, 3)
        self.assertPicture(frames[size:], flashing, "colour", True, 3, swapped=True)
        self.assertEqual(len(self.gif_delays("steady.gif")), 1)
        self.assertPicture(rgb(self.path("steady.gif"), coalesce=True), steady, "colour", True, 3)
        # The bitmap view does not flash.
        run = self.cli("export", "--format", "gif", "--view", "bitmap", "-o", "plain.gif", "flash.scr")
        self.assertSucceeded(run)
        self.assertEqual(len(self.gif_delays("plain.gif")), 1)
        self.assertPicture(rgb(self.path("plain.gif"), coalesce=True), flashing, "bitmap", False, 1)

    def test_every_screen_of_every_kind_is_named_and_shown(self):
        names = self.put(*KINDS)
        run = self.cli("export", "--all-screens", *names)
        self.assertSucceeded(run)
        expected = [(kind, index, kind.output(index, "png")) for kind in KINDS for index in range(len(kind.seeds))]
        self.assertEqual(run.lines, [f"{kind.file}: screen {index + 1} -> {output}" for kind, index, output in expected])
        self.assertEqual(self.listing(), sorted(names + [output for _, _, output in expected]))
        for kind, index, output in expected:
            with self.subTest(output=output):
                self.assertPicture(rgb(self.path(output)), kind.screens[index], "colour", False, 1)
        for kind in KINDS:
            self.assertUntouched(kind)

    def test_chosen_screen_output_folder_and_standard_input(self):
        z80, tap = KIND["game.z80"], KIND["game.tap"]
        self.put(z80, tap)
        os.mkdir(self.path("out"))
        run = self.cli("export", "--screen", "2", "--format", "gif", "--view", "bitmap", "--output-dir", "out", "game.z80", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(self.listing("out"), ["game bank 5.gif", "game screen 2.gif"])
        self.assertEqual([line.split(" -> ")[0] for line in run.lines], ["game.z80: screen 2", "game.tap: screen 2"])
        self.assertPicture(rgb(self.path("out/game bank 5.gif")), z80.screens[1], "bitmap", False, 1)
        self.assertPicture(rgb(self.path("out/game screen 2.gif")), tap.screens[1], "bitmap", False, 1)
        # A raw screen from standard input is named screen.png.
        screen = KIND["title.scr"].screens[0]
        run = self.cli("export", "--output-dir", "out", "-", stdin=screen)
        self.assertSucceeded(run)
        self.assertEqual(self.listing("out"), ["game bank 5.gif", "game screen 2.gif", "screen.png"])
        self.assertPicture(rgb(self.path("out/screen.png")), screen, "colour", False, 1)
        run = self.cli("export", "-o", "-", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.stdout[:8], b"\x89PNG\r\n\x1a\n")
        self.write("piped.png", run.stdout)
        self.assertPicture(rgb(self.path("piped.png")), tap.screens[0], "colour", False, 1)
        self.assertEqual(self.listing(), ["game.tap", "game.z80", "out", "piped.png"])


class ExtractInsertTest(CliTestCase):
    def test_extract_every_screen_of_every_kind(self):
        names = self.put(*KINDS)
        os.mkdir(self.path("out"))
        run = self.cli("extract", "--all-screens", "--output-dir", "out", *names)
        self.assertSucceeded(run)
        expected = [(kind, index, kind.output(index, "scr")) for kind in KINDS for index in range(len(kind.seeds))]
        self.assertEqual([line.split(" -> ")[0] for line in run.lines], [f"{kind.file}: screen {index + 1}" for kind, index, _ in expected])
        self.assertEqual(self.listing("out"), sorted(output for _, _, output in expected))
        for kind, index, output in expected:
            self.assertEqual(self.read(f"out/{output}"), kind.screens[index], output)
        # Beside the input, with its name on the result line.
        run = self.cli("extract", "--screen", "2", "game.tap", "game.z80")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.tap: screen 2 -> game screen 2.scr", "game.z80: screen 2 -> game bank 5.scr"])
        self.assertEqual(self.read("game screen 2.scr"), KIND["game.tap"].screens[1])
        self.assertEqual(self.read("game bank 5.scr"), KIND["game.z80"].screens[1])
        for kind in KINDS:
            self.assertUntouched(kind)

    def test_extract_to_standard_output(self):
        tap, szx = KIND["game.tap"], KIND["state.szx"]
        self.put(szx)
        run = self.cli("extract", "-", stdin=tap.original)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, tap.screens[0])
        run = self.cli("extract", "--screen", "2", "-", stdin=tap.original)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, tap.screens[1])
        run = self.cli("extract", "--screen", "2", "-o", "-", "state.szx")
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, szx.screens[1])
        self.assertEqual(self.listing(), ["state.szx"])

    def test_insert_puts_the_screen_into_every_kind(self):
        names = self.put(*KINDS)
        new = noise(40)
        self.write("new.scr", new)
        run = self.cli("insert", "new.scr", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{name}: screen 1: screen put in" for name in names])
        self.assertEqual(self.listing(), sorted(names + ["new.scr"]))
        for kind in KINDS:
            with self.subTest(kind=kind.file):
                self.assertHolds(kind, kind.file, [new, *kind.screens[1:]], {0})

    def test_insert_takes_the_first_screen_of_any_file(self):
        tap, z80, sna = KIND["game.tap"], KIND["game.z80"], KIND["big.sna"]
        self.put(z80, sna)
        # The screen from a tape on standard input, into both screens.
        run = self.cli("insert", "-", "--all-screens", "game.z80", stdin=tap.original)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.z80: screen 1: screen put in", "game.z80: screen 2: screen put in"])
        self.assertHolds(z80, "game.z80", [tap.screens[0]] * 2, {0, 1})
        # A screen put back as it is leaves the file alone.
        self.put(z80)
        self.write("same.scr", z80.screens[1])
        run = self.cli("insert", "same.scr", "--screen", "2", "game.z80")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.z80: screen 2: screen unchanged"])
        self.assertUntouched(z80)
        # Into a new file; and a dry run.
        self.write("game.tap", tap.original)
        run = self.cli("insert", "game.tap", "--screen", "2", "-o", "new.sna", "big.sna")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["big.sna: screen 2: screen put in"])
        self.assertHolds(sna, "new.sna", [sna.screens[0], tap.screens[0]], {1})
        self.assertUntouched(sna)
        self.assertSnapshotReads("new.sna")
        run = self.cli("insert", "game.tap", "--dry-run", "big.sna", "game.z80")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["big.sna: screen 1: screen would be put in", "game.z80: screen 1: screen would be put in"])
        self.assertUntouched(sna)
        self.assertUntouched(z80)
        self.assertEqual(self.listing(), ["big.sna", "game.tap", "game.z80", "new.sna", "same.scr"])


# Kinds with a signature decide first: a file that begins with one is that
# kind or is refused, never taken for a kind known by its size or structure.
# Pictures are read, and refused when they are not of a Spectrum's size.
WRONG_SIZE = ": 256 x 192, a whole multiple of it, or either with a border, expected"
FOREIGN = (
    # file, bytes, the reason of its refusal
    ("title.png", png_image(SCREEN_BYTES), f"a PNG picture of 16 x 16 pixels{WRONG_SIZE}"),
    ("picture.png", png_image(20000), f"a PNG picture of 16 x 16 pixels{WRONG_SIZE}"),
    ("title.gif", gif_image(SCREEN_BYTES), f"a GIF picture of 1 x 1 pixels{WRONG_SIZE}"),
    ("bits.gif", gif_image(BITMAP_ONLY), f"a GIF picture of 1 x 1 pixels{WRONG_SIZE}"),
    ("picture.gif", gif_image(1000), f"a GIF picture of 1 x 1 pixels{WRONG_SIZE}"),
    ("title.gz", gzip_file(bytes(SCREEN_BYTES), SCREEN_BYTES), f"a gzip-compressed file, {NOT_A_KIND}"),
    ("bits.gz", gzip_file(bytes(SCREEN_BYTES), BITMAP_ONLY), f"a gzip-compressed file, {NOT_A_KIND}"),
    ("small.gz", gzip_file(bytes(SCREEN_BYTES), SNA48_SIZE), f"a gzip-compressed file, {NOT_A_KIND}"),
    ("game.tap.gz", gzip_file(KIND["game.tap"].original), f"a gzip-compressed file, {NOT_A_KIND}"),
    ("title.wav", wav_recording(SCREEN_BYTES), f"a RIFF file (a WAV recording or the like), {NOT_A_KIND}"),
)

# Signatures over the start of noise: bytes of a raw screen's (or a bitmap's)
# size may begin like anything and are that kind only when they are a valid
# file of it.
LOOK_ALIKES = (
    b"PK\x03\x04", b"PK\x05\x06", b"\x1f\x8b\x08\x00", b"\x89PNG\r\n\x1a\n", b"GIF89a", b"BM", b"RIFF",
    b"PZXT", b"Compressed Square Wave\x1a", b"SINCLAIR", b"MV - CPC", b"EXTENDED CPC DSK File",
    b"ZXTape!\x1a\x01\x14", b"ZXST", b"PLUS3DOS\x1a",
)


class PackTest(CliTestCase):
    def test_every_screen_packs_to_a_stream_that_unpacks_to_it(self):
        names = self.put(*KINDS)
        info = {}
        for line in self.cli("info", *names).stdout.decode().splitlines():
            if line.startswith("  screen"):
                info.setdefault(len(info), packed_sizes(line))
        os.mkdir(self.path("out"))
        for packer, extension, unpack in (("zx0", "zx0", unpack_zx0), ("rcs+zx0", "rcs.zx0", lambda d: from_rcs(unpack_zx0(d)))):
            with self.subTest(packer=packer):
                run = self.cli("pack", "--packer", packer, "--all-screens", "--output-dir", "out", *names)
                self.assertSucceeded(run)
                expected = [(kind, index, kind.output(index, extension)) for kind in KINDS for index in range(len(kind.seeds))]
                label = "ZX0" if packer == "zx0" else "RCS+ZX0"
                for number, ((kind, index, output), line) in enumerate(zip(expected, run.lines, strict=True)):
                    stream = self.read(f"out/{output}")
                    self.assertEqual(line, f"{kind.file}: screen {index + 1} -> out/{output} ({label} {len(stream):,} bytes)")
                    self.assertEqual(unpack(stream), kind.screens[index], output)
                    self.assertEqual(len(stream), info[number][0 if packer == "zx0" else 1], "info gives the size pack writes")
        for kind in KINDS:
            self.assertUntouched(kind)

    def test_screens_with_long_repeats_and_far_offsets_round_trip(self):
        # Runs past 256 bytes, repeats at offsets past 128 and 2,048, and
        # cells that RCS brings together.
        plain = bytes(6912)
        striped = bytes((i // 256) % 3 * 0x55 for i in range(6144)) + bytes([0x38] * 768)
        repeated = (noise(70, 300) * 24)[:6912]
        cells = bytes(0xAA if (i // 32) % 8 == (i // 256) % 8 else 0 for i in range(6144)) + noise(71, 768)
        for number, screen in enumerate((plain, striped, repeated, cells)):
            self.write(f"s{number}.scr", screen)
            for packer, unpack in (("zx0", unpack_zx0), ("rcs+zx0", lambda d: from_rcs(unpack_zx0(d)))):
                with self.subTest(screen=number, packer=packer):
                    run = self.cli("pack", "--packer", packer, "-o", "-", f"s{number}.scr")
                    self.assertSucceeded(run)
                    self.assertEqual(unpack(run.stdout), screen)
        self.assertLess(len(self.cli("pack", "-o", "-", "s0.scr").stdout), 20, "a blank screen packs to a few bytes")

    def test_standard_input_bitmap_only_and_pictures(self):
        tap = KIND["game.tap"]
        run = self.cli("pack", "--screen", "2", "-", stdin=tap.original)
        self.assertSucceeded(run)
        self.assertEqual(unpack_zx0(run.stdout), tap.screens[1])
        bitmap = noise(98, BITMAP_ONLY)
        self.write("bits.scr", bitmap)
        run = self.cli("pack", "--packer", "rcs+zx0", "bits.scr")
        self.assertSucceeded(run)
        self.assertEqual(from_rcs(unpack_zx0(self.read("bits.rcs.zx0"))), bitmap, "a bitmap-only screen packs its 6,144 bytes")
        self.assertEqual(packed_sizes(self.cli("info", "bits.scr").stdout.decode().splitlines()[1])[1],
                         len(self.read("bits.rcs.zx0")))
        run = self.cli("info", "--json", "bits.scr")
        self.assertEqual(json.loads(run.stdout)["files"][0]["screens"][0]["packed"],
                         {"zx0": len(self.cli("pack", "-o", "-", "bits.scr").stdout), "rcs+zx0": len(self.read("bits.rcs.zx0"))})
        self.assertSucceeded(self.cli("pack", "bits.scr"))
        self.assertIn("bits.zx0", self.listing())
        run = self.cli("pack", "bits.scr")
        self.assertRan(run, 1)
        self.assertIn("exists", run.stderr, "an output is replaced only with --force")


def packable_screen(seed):
    """A screen with room to pack smaller: drawn cells, blank cells (some
    flashing) with inks nobody sees, black cells with BRIGHT, and hidden
    cells (ink equal to paper) over a drawing."""
    chance = random.Random(seed)
    screen = bytearray(noise(seed))
    for cell in range(768):
        column, row = cell % 32, cell // 32
        kind = chance.randrange(4)
        paper = chance.randrange(8)
        attribute = chance.randrange(2) << 6 | paper << 3 | chance.randrange(8)
        if kind == 0:  # blank, its ink unseen unless it flashes
            attribute |= 0x80 if chance.randrange(4) == 0 else 0
            for line in range(8):
                screen[bitmap_offset(column, row, line)] = 0
        elif kind == 1:  # hidden: ink equals paper over a drawing
            attribute = attribute & 0xC0 | paper << 3 | paper
        screen[6144 + cell] = attribute & 0x7F if kind != 0 else attribute
    return bytes(screen)


class CorrectForSizeTest(CliTestCase):
    def packed(self, name, packer):
        run = self.cli("pack", "--packer", packer, "-o", "-", name)
        self.assertSucceeded(run)
        return len(run.stdout)

    def test_the_look_is_kept_and_the_screen_packs_smaller(self):
        for seed, packer, clean in ((120, "zx0", False), (121, "rcs+zx0", False), (122, "zx0", True)):
            with self.subTest(packer=packer, clean=clean):
                screen = packable_screen(seed)
                self.write("title.scr", screen)
                before = self.packed("title.scr", packer)
                run = self.cli("correct-for-size", "--packer", packer, *(["--clean-hidden"] if clean else []), "title.scr")
                self.assertSucceeded(run)
                after = self.packed("title.scr", packer)
                saved = self.read("title.scr")
                label = "ZX0" if packer == "zx0" else "RCS+ZX0"
                changed = cells_changed(screen, saved)
                self.assertEqual(run.lines, [f"title.scr: screen 1: {changed} cells changed, {label} {before:,} -> {after:,} bytes"])
                self.assertLess(after, before)
                self.assertEqual(shown_colours(saved), shown_colours(screen), "the same look in both phases")
                self.assertEqual([a & 0x80 for a in saved[6144:]], [a & 0x80 for a in screen[6144:]], "FLASH kept")
                if not clean:
                    hidden = [cell for cell in range(768) if screen[6144 + cell] & 7 == screen[6144 + cell] >> 3 & 7]
                    self.assertTrue(hidden)
                    for cell in hidden:
                        lines = [bitmap_offset(cell % 32, cell // 32, line) for line in range(8)]
                        self.assertEqual([saved[at] for at in lines], [screen[at] for at in lines], f"hidden cell {cell}")

    def test_dry_run_outputs_and_nothing_smaller(self):
        tap = KIND["game.tap"]
        self.put(tap)
        run = self.cli("correct-for-size", "--dry-run", "--all-screens", "game.tap")
        self.assertSucceeded(run)
        self.assertEqual(len(run.lines), 2)
        self.assertUntouched(tap)
        # A blank screen has nothing smaller: the file is not written.
        self.write("blank.scr", bytes(6912))
        run = self.cli("correct-for-size", "blank.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"blank.scr: screen 1: no smaller encoding found, ZX0 {self.packed('blank.scr', 'zx0'):,} bytes"])
        self.assertEqual(os.stat(self.path("blank.scr")).st_mtime, OLD_TIME, "not written again")
        screen = packable_screen(123)
        self.write("title.scr", screen)
        os.mkdir(self.path("out"))
        run = self.cli("correct-for-size", "--output-dir", "out", "title.scr")
        self.assertSucceeded(run)
        self.assertEqual(self.read("title.scr"), screen, "the input untouched")
        self.assertEqual(shown_colours(self.read("out/title.scr")), shown_colours(screen))
        self.assertLess(self.packed("out/title.scr", "zx0"), self.packed("title.scr", "zx0"))


def look_alike(index, size):
    data = bytearray(noise(100 + index, size))
    data[:len(LOOK_ALIKES[index])] = LOOK_ALIKES[index]
    data[-1] = 0  # no GIF's trailer
    return bytes(data)


class FileKindTest(CliTestCase):
    def test_an_archive_named_like_a_snapshot_is_read_by_what_it_holds(self):
        archive = zip_archive(SNA48_SIZE)
        self.assertEqual(len(archive), SNA48_SIZE)
        self.write("game.sna", archive)
        title = KIND["title.scr"]
        self.put(title)
        run = self.cli("info", "game.sna")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["game.sna: ZIP archive, 1 screen",
                                     "  screen 1 in title.scr: 0 flashing cells, 0 cells to correct",
                                     "  passed over: padding: holds no screen"])
        run = self.cli("insert", "title.scr", "game.sna")
        self.assertSucceeded(run)
        with zipfile.ZipFile(self.path("game.sna")) as changed, zipfile.ZipFile(io.BytesIO(archive)) as before:
            self.assertIsNone(changed.testzip())
            self.assertEqual(changed.read("title.scr"), title.original)
            self.assertEqual(changed.read("padding"), before.read("padding"))
            self.assertEqual([member.filename for member in changed.infolist()], ["title.scr", "padding"])
        self.assertUntouched(title)

    def test_files_of_other_signed_kinds_are_named_and_refused(self):
        names = [name for name, _, _ in FOREIGN]
        for name, data, _ in FOREIGN:
            self.write(name, data)
        # The fixtures are what they claim: their own readers take them.
        pictures = [name for name in names if name.endswith((".png", ".gif"))]
        shown = subprocess.run([IDENTIFY, *pictures], capture_output=True, text=True, cwd=self.folder, timeout=60)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(gzip.decompress(self.read("title.gz")), bytes(SCREEN_BYTES))
        self.assertEqual(gzip.decompress(self.read("game.tap.gz")), KIND["game.tap"].original)
        with wave.open(self.path("title.wav")) as recording:
            self.assertEqual(recording.getnframes(), SCREEN_BYTES - 44)
        expected = [f"inkswap-cli: {name}: {reason}" for name, _, reason in FOREIGN]
        for args in (("info",), ("correct-all",), ("export", "--output-dir", "out")):
            with self.subTest(args=args):
                os.makedirs(self.path("out"), exist_ok=True)
                run = self.cli(*args, *names)
                self.assertRan(run, 1)
                self.assertEqual(run.errors, expected)
                self.assertEqual(run.stdout, b"")
                self.assertEqual(self.listing("out"), [])
        for name, data, _ in FOREIGN:
            self.assertEqual(self.read(name), data, name)
            self.assertEqual(os.stat(self.path(name)).st_mtime, OLD_TIME, f"{name} written again")

    def test_raw_screens_that_begin_like_a_signature_stay_screens(self):
        files = []
        for index, signature in enumerate(LOOK_ALIKES):
            for size, stem, kind in ((SCREEN_BYTES, "look", "screen"), (BITMAP_ONLY, "bits", "bitmap-only screen")):
                files.append((f"{stem}{index}.scr", signature, look_alike(index, size), kind))
                self.write(files[-1][0], files[-1][2])
        names = [name for name, _, _, _ in files]
        os.mkdir(self.path("out"))
        info = self.cli("info", *names)
        extract = self.cli("extract", "--output-dir", "out", *names)
        for name, signature, data, kind in files:
            with self.subTest(file=name, signature=signature):
                self.assertEqual([line for line in info.errors + extract.errors if f" {name}: " in line], [])
                self.assertIn(f"{name}: {kind}, 1 screen", info.lines)
                self.assertEqual(self.read(f"out/{name}"), data if len(data) == SCREEN_BYTES else with_colours(data))
        self.assertRan(info, 0)

    def test_signed_kinds_of_ours_at_an_sna_size_are_not_taken_for_one(self):
        screen = noise(71)
        sna = sna48(screen)
        # A TZX whose first block has an ID no block has; a +3DOS file whose
        # header's length is not the file's.
        tzx = b"ZXTape!\x1a\x01\x14\x7f" + sna[11:]
        p3d = plus3dos_file(screen) + noise(72, SNA48_SIZE - 7040)
        self.write("tape.sna", tzx)
        self.write("disk.sna", p3d)
        run = self.cli("info", "tape.sna", "disk.sna")
        self.assertRan(run, 1)
        self.assertEqual(run.errors, ["inkswap-cli: tape.sna: damaged: the block at byte 10 has an ID no TZX block has (0x7F)"])
        self.assertEqual(run.lines, [
            f"disk.sna: +3DOS file (damaged: its +3DOS header gives a length of 7,040 bytes, the file has {SNA48_SIZE:,}), 1 screen",
            f"  screen 1: {flashing_cells(screen)} flashing cells, {cells_to_correct(screen)} cells to correct",
        ])


def snapshot_machines():
    """Snapshots of machines beside KINDS': file, bytes, the kind and machine
    as info writes them, and the places and screens in the order offered."""
    a, b = noise(80), noise(81)
    return (
        ("spectrum.z80", z80_v3(0, memory_48(a)), "Z80 snapshot", "Spectrum 48K", ((None, a),)),
        ("pentagon.z80", z80_v3(9, memory_128(a, b), port=0x10), "Z80 snapshot", "Pentagon 128K", (("bank 5", a), ("bank 7", b))),
        ("plus2.z80", z80_v3(12, memory_128(a, b), port=0x18), "Z80 snapshot", "Spectrum +2", (("bank 7", b), ("bank 5", a))),
        ("timex.z80", z80_v3(14, memory_48(timex_page(a, b)), timex_port=1), "Z80 snapshot", "Timex TC2048",
         (("display file 2", b), ("display file 1", a))),
        ("spectrum.szx", szx(1, memory_48(a)), "SZX snapshot", "Spectrum 48K", ((None, a),)),
        ("plus3.szx", szx(5, memory_128(a, b), port=0x18), "SZX snapshot", "Spectrum +3", (("bank 7", b), ("bank 5", a))),
        ("timex.szx", szx(8, memory_48(timex_page(a, b)), timex_port=0), "SZX snapshot", "Timex TC2048",
         (("display file 1", a), ("display file 2", b))),
        # 131,103 bytes: any machine of the 128K family, which libspectrum guesses.
        ("old.sna", sna128(a, b, 0x10), "SNA snapshot", "128K", (("bank 5", a), ("bank 7", b))),
    )


class MachineTest(CliTestCase):
    def test_snapshots_name_their_machine_and_where_their_screens_lie(self):
        machines = snapshot_machines()
        for name, data, _, _, _ in machines:
            self.write(name, data)
        names = [name for name, _, _, _, _ in machines]
        run = self.cli("info", *names)
        self.assertSucceeded(run)
        expected = []
        for name, _, kind, machine, screens in machines:
            expected.append(f"{name}: {kind} ({machine}), {len(screens)} screen{'s' if len(screens) != 1 else ''}")
            for index, (place, screen) in enumerate(screens):
                expected.append(f"  screen {index + 1}" + (f" ({place})" if place else "") +
                                f": {flashing_cells(screen)} flashing cells, {cells_to_correct(screen)} cells to correct")
        self.assertEqual(run.lines, expected)
        run = self.cli("info", "--json", *names)
        self.assertSucceeded(run)
        for (name, _, _, machine, screens), entry in zip(machines, run.json["files"]):
            with self.subTest(file=name):
                self.assertEqual(entry["machine"], machine)
                places = [(f"bank {s['bank']}" if s["bank"] is not None else
                           f"display file {s['display']}" if s["display"] is not None else None) for s in entry["screens"]]
                self.assertEqual(places, [place for place, _ in screens])
        # The formats that say the machine: libspectrum names it the same.
        for name, _, _, machine, _ in machines:
            if not name.endswith(".sna"):
                dumped = subprocess.run(["snapdump", self.path(name)], capture_output=True, text=True, timeout=60)
                self.assertIn(f"\nmachine: {machine}\n", dumped.stdout, name)

    def test_both_display_files_of_a_timex_snapshot_are_written_in_their_page(self):
        machines = {name: (data, screens) for name, data, _, _, screens in snapshot_machines()}
        builds = {"timex.z80": lambda first, second: z80_v3(14, memory_48(timex_page(first, second)), timex_port=1),
                  "timex.szx": lambda first, second: szx(8, memory_48(timex_page(first, second)), timex_port=0)}
        for name, build in builds.items():
            with self.subTest(file=name):
                data, screens = machines[name]
                self.write(name, data)
                run = self.cli("correct-all", "--all-screens", name)
                self.assertSucceeded(run)
                self.assertEqual(run.lines, [f"{name}: screen {i + 1}: {cells_to_correct(s)} cells corrected"
                                             for i, (_, s) in enumerate(screens)])
                first, second = (all_corrected(s) for _, s in sorted(screens))  # display file 1, then 2
                self.assertEqual(pages(self.read(name), name), pages(build(first, second), name))
                self.assertSnapshotReads(name)


class CustomBlockTest(CliTestCase):
    def test_custom_blocks_come_after_the_standard_screens_and_keep_a_wrong_checksum(self):
        custom, standard, wrong = noise(82), noise(83), noise(84)
        wrong_byte = checksum(bytes([0xAA]) + wrong) ^ 1

        def tape(first, second, third):
            return tap_file([custom_block(first, 0x55), screen_header("loading"), screen_block(second),
                             custom_block(third, 0xAA, checksum_byte=wrong_byte)])

        self.write("custom.tap", tape(custom, standard, wrong))
        self.write("custom.tzx", tzx_file([tzx_turbo(custom_block(custom, 0x00)), tzx_standard(screen_block(standard)),
                                           tzx_attached_screen(wrong, "Title", 2)]))
        run = self.cli("info", "custom.tap", "custom.tzx")
        self.assertSucceeded(run)

        def line(number, label, screen, end=""):
            return f"  screen {number}{label}: {flashing_cells(screen)} flashing cells, {cells_to_correct(screen)} cells to correct{end}"
        self.assertEqual(run.lines, [
            "custom.tap: TAP tape, 3 screens",
            line(1, ' "loading"', standard),
            line(2, " (custom block)", custom),
            line(3, " (custom block)", wrong, " (checksum wrong)"),
            "custom.tzx: TZX tape, 3 screens",
            line(1, "", standard),
            line(2, ' "Title"', wrong),
            line(3, " (custom block)", custom),
        ])
        run = self.cli("info", "--json", "custom.tap")
        self.assertSucceeded(run)
        screens = run.json["files"][0]["screens"]
        self.assertEqual([(s["custom"], s["checksumWrong"]) for s in screens], [(False, False), (True, False), (True, True)])
        # Corrected, the custom block with a right checksum gets the new one;
        # the one whose checksum was wrong keeps its byte, and says so.
        run = self.cli("correct-all", "--all-screens", "--dry-run", "custom.tap")
        self.assertSucceeded(run)
        kept = ", checksum left wrong as it was (a custom loader's block)"
        self.assertEqual(run.lines[2], f"custom.tap: screen 3: {cells_to_correct(wrong)} cells would be corrected{kept}")
        run = self.cli("correct-all", "--all-screens", "custom.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"custom.tap: screen 1: {cells_to_correct(standard)} cells corrected",
                                     f"custom.tap: screen 2: {cells_to_correct(custom)} cells corrected",
                                     f"custom.tap: screen 3: {cells_to_correct(wrong)} cells corrected{kept}"])
        self.assertEqual(self.read("custom.tap"), tape(all_corrected(custom), all_corrected(standard), all_corrected(wrong)))
        listed = subprocess.run(["tzxlist", self.path("custom.tap")], capture_output=True, text=True, timeout=60)
        self.assertEqual(re.findall(r"Checksum: 0x[0-9a-f]{2} \((\w+)\)", listed.stdout), ["PASS", "PASS", "PASS", "FAIL"])
        run = self.cli("correct", "1,1", "--screen", "3", "custom.tzx")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["custom.tzx: screen 3: 1 cell corrected"])
        self.assertEqual(self.read("custom.tzx"), tzx_file([
            tzx_turbo(custom_block(cells_corrected(custom, [(1, 1)]), 0x00)), tzx_standard(screen_block(standard)),
            tzx_attached_screen(wrong, "Title", 2)]))
        self.assertTapeReads("custom.tzx")


class Damaged(NamedTuple):
    file: str
    text: str  # the kind as info writes it
    labels: tuple  # of the screens before the damage, as info writes them
    build: Callable  # the file from those screens
    damage: Callable  # where the file built is damaged, as info says it
    seeds: tuple

    @property
    def screens(self):
        return tuple(noise(seed) for seed in self.seeds)

    @property
    def original(self):
        return self.build(self.screens)


LOST = noise(99)  # a screen in the damaged part, never offered
TAPE_HEAD = [screen_header("loading"), screen_block(LOST)]
TZX_HEAD = [tzx_standard(screen_header("intro")), tzx_standard(screen_block(LOST))]
DAMAGED = (
    Damaged("cut.tap", "TAP tape", (' "loading"',),
            lambda s: tap_file([screen_header("loading"), screen_block(s[0]), screen_block(LOST)])[:-1],
            lambda data: f"the block at byte {len(tap_file(TAPE_HEAD)):,} runs past the end", (90,)),
    Damaged("cut.tzx", "TZX tape", (' "intro"',),
            lambda s: tzx_file([TZX_HEAD[0], tzx_standard(screen_block(s[0])), tzx_turbo(screen_block(LOST))])[:-1],
            lambda data: f"the block at byte {len(tzx_file(TZX_HEAD)):,} runs past the end", (91,)),
    Damaged("odd.tzx", "TZX tape", ("", ""),
            lambda s: tzx_file([tzx_standard(screen_block(s[0])), tzx_turbo(screen_block(s[1])), b"\x7f",
                                tzx_standard(screen_block(LOST))]),
            lambda data: f"the block at byte {len(data) - 1 - len(tzx_standard(screen_block(LOST))):,} has an ID no TZX block has (0x7F)",
            (92, 93)),
    Damaged("wrong.p3d", "+3DOS file", ("",), lambda s: plus3dos_with(s[0], checksum_off=1),
            lambda data: "its +3DOS header's checksum is wrong", (94,)),
    # Bank 7, saved last, is cut: bank 5 is still whole.
    Damaged("cut.z80", "Z80 snapshot (Spectrum 128K)", (" (bank 5)",), lambda s: z80_128(s[0], LOST, SHOWS_BANK_7)[:-1],
            lambda data: f"the page at byte {z80_page_at(data, 10):,} runs past the end", (95,)),
)


class DamageTest(CliTestCase):
    def put_damaged(self):
        for kind in DAMAGED:
            self.write(kind.file, kind.original)
        return [kind.file for kind in DAMAGED]

    def assertOriginal(self, kind):
        self.assertEqual(self.read(kind.file), kind.original, kind.file)
        self.assertEqual(os.stat(self.path(kind.file)).st_mtime, OLD_TIME, f"{kind.file} written again")

    def test_info_shows_the_screens_before_the_damage_and_says_where_it_is(self):
        names = self.put_damaged()
        run = self.cli("info", *names)
        self.assertSucceeded(run)
        expected = []
        for kind in DAMAGED:
            count = len(kind.seeds)
            expected.append(f"{kind.file}: {kind.text} (damaged: {kind.damage(kind.original)}), {count} screen{'s' if count != 1 else ''}")
            expected += [f"  screen {i + 1}{label}: {flashing_cells(s)} flashing cells, {cells_to_correct(s)} cells to correct"
                         for i, (label, s) in enumerate(zip(kind.labels, kind.screens))]
        self.assertEqual(run.lines, expected)
        run = self.cli("info", "--json", *names)
        self.assertSucceeded(run)
        entries = run.json["files"]
        self.assertEqual([(e["damage"], len(e["screens"])) for e in entries],
                         [(kind.damage(kind.original), len(kind.seeds)) for kind in DAMAGED])

    def test_a_damaged_file_is_written_in_place_only_with_force(self):
        names = self.put_damaged()
        new = noise(96)
        self.write("new.scr", new)
        for args in (("correct-all",), ("correct", "1,1"), ("insert", "new.scr")):
            with self.subTest(args=args):
                run = self.cli(*args, *names)
                self.assertRan(run, 1)
                self.assertEqual(run.errors, [f"inkswap-cli: {kind.file}: {damaged_in_place(kind.damage(kind.original))}"
                                              for kind in DAMAGED])
                self.assertEqual(run.stdout, b"")
        for kind in DAMAGED:
            self.assertOriginal(kind)
        run = self.cli("correct-all", "--dry-run", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen 1: {cells_to_correct(kind.screens[0])} cells would be corrected"
                                     for kind in DAMAGED])
        # To new files the damage goes along, every byte of it.
        os.mkdir(self.path("out"))
        run = self.cli("correct-all", "--output-dir", "out", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{kind.file}: screen 1: {cells_to_correct(kind.screens[0])} cells corrected" for kind in DAMAGED])
        for kind in DAMAGED:
            self.assertEqual(self.read(f"out/{kind.file}"), kind.build([all_corrected(kind.screens[0]), *kind.screens[1:]]), kind.file)
            self.assertOriginal(kind)
        cut = DAMAGED[0]
        run = self.cli("correct", "2,3", "-o", "fixed.tap", "cut.tap")
        self.assertSucceeded(run)
        self.assertEqual(self.read("fixed.tap"), cut.build([cells_corrected(cut.screens[0], [(2, 3)])]))
        # From standard input to standard output nothing is written into a file.
        run = self.cli("correct-all", "-", stdin=cut.original)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, cut.build([all_corrected(cut.screens[0])]))
        run = self.cli("insert", "--force", "new.scr", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"{name}: screen 1: screen put in" for name in names])
        for kind in DAMAGED:
            self.assertEqual(self.read(kind.file), kind.build([new, *kind.screens[1:]]), kind.file)


class BitmapOnlyTest(CliTestCase):
    def test_a_bitmap_only_screen_is_shown_black_on_white_and_never_changed(self):
        bitmap = noise(97, BITMAP_ONLY)
        screen = with_colours(bitmap)
        self.write("bits.scr", bitmap)
        self.put(KIND["title.scr"])
        run = self.cli("info", "bits.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["bits.scr: bitmap-only screen, 1 screen",
                                     f"  screen 1: 0 flashing cells, {cells_to_correct(screen)} cells to correct"])
        run = self.cli("info", "--json", "bits.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.json["files"], [{
            "file": "bits.scr", "kind": "bitmap", "machine": None, "damage": None, "picture": None, "screens": [{
                "number": 1, "name": None, "bank": None, "display": None, "custom": False, "checksumWrong": False,
                "flashingCells": 0, "cellsToCorrect": cells_to_correct(screen), "member": None, "memberMachine": None}],
            "passedOver": []}])
        os.mkdir(self.path("out"))
        for args in (("correct-all",), ("correct-all", "--dry-run"), ("correct-all", "--force"), ("correct", "1,1"),
                     ("correct", "1,1", "--output-dir", "out"), ("insert", "title.scr"), ("insert", "title.scr", "-o", "new.scr")):
            with self.subTest(args=args):
                run = self.cli(*args, "bits.scr")
                self.assertRan(run, 1)
                self.assertEqual(run.errors, [f"inkswap-cli: bits.scr: {NO_ATTRIBUTES}"])
                self.assertEqual(run.stdout, b"")
        self.assertEqual(self.read("bits.scr"), bitmap)
        self.assertEqual(os.stat(self.path("bits.scr")).st_mtime, OLD_TIME)
        self.assertEqual(self.listing("out"), [])
        run = self.cli("extract", "-o", "full.scr", "bits.scr")
        self.assertSucceeded(run)
        self.assertEqual(self.read("full.scr"), screen)
        run = self.cli("export", "--scale", "2", "bits.scr")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["bits.scr: screen 1 -> bits.png"])
        self.assertPicture(rgb(self.path("bits.png")), screen, "colour", False, 2)
        run = self.cli("extract", "-", stdin=bitmap)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, screen)
        self.assertEqual(self.listing(), ["bits.png", "bits.scr", "full.scr", "out", "title.scr"])


class RefusalTest(CliTestCase):
    def test_every_refusal_says_why(self):
        tap_no_screen = tap_file([program_header("game", len(LOADER)), data_block(0xFF, LOADER)])
        z80 = KIND["game.z80"].original
        cases = (
            ("junk.bin", noise(20, 1000), NOT_A_KIND),
            ("new.tzx", b"ZXTape!\x1a\x02\x00" + tzx_standard(screen_block(noise(98))),
             "a TZX tape of version 2.0, newer than Inkswap reads"),
            ("basic.tap", tap_no_screen, NO_SCREEN),
            ("text.tzx", tzx_file([tzx_text("No screen")]), NO_SCREEN),
            ("program.p3d", plus3dos_with(noise(98), type_byte=0), NO_SCREEN),
            ("cut.tap", tap_file(TAPE_HEAD)[:-1], f"damaged: the block at byte {len(tap_file(TAPE_HEAD[:1])):,} runs past the end"),
            ("cut.z80", z80[:z80_page_at(z80, 3) + 100], f"damaged: the page at byte {z80_page_at(z80, 3):,} runs past the end"),
            ("didaktik.z80", z80_v3(11, memory_48(noise(98))),
             "holds no screen Inkswap can find: a Z80 snapshot of hardware mode 11, a machine Inkswap does not know"),
            ("machine.szx", szx(99, memory_48(noise(98))),
             "holds no screen Inkswap can find: an SZX snapshot of machine 99, a machine Inkswap does not know"),
        )
        for name, data, _ in cases:
            self.write(name, data)
        huge = self.write("huge.scr", b"")
        os.truncate(huge, 64 * 1024 * 1024 + 1)
        os.utime(huge, (OLD_TIME, OLD_TIME))
        names = [name for name, _, _ in cases] + ["huge.scr", "missing.scr"]
        reasons = [reason for _, _, reason in cases] + [TOO_LARGE, UNREADABLE]
        os.mkdir(self.path("out"))
        for args in (("info",), ("correct-all",), ("export", "--output-dir", "out")):
            with self.subTest(args=args):
                run = self.cli(*args, *names)
                self.assertRan(run, 1)
                self.assertEqual(run.errors, [f"inkswap-cli: {name}: {reason}" for name, reason in zip(names, reasons)])
                self.assertEqual(run.stdout, b"")
        for name, data, _ in cases:
            self.assertEqual(self.read(name), data, name)
        for name in names[:-1]:
            self.assertEqual(os.stat(self.path(name)).st_mtime, OLD_TIME, f"{name} written again")
        self.assertEqual(self.listing("out"), [])
        run = self.cli("info", "-", stdin=bytes(64 * 1024 * 1024 + 1))
        self.assertRan(run, 1)
        self.assertEqual(run.errors, [f"inkswap-cli: -: {TOO_LARGE}"])


# Usage errors: exit 2, a message and the command's hint, nothing done.
USAGE_ERRORS = (
    ("export", "--frobnicate", "title.scr"),
    ("export", "--scale", "9", "title.scr"),
    ("export", "--scale", "0", "title.scr"),
    ("export", "--format", "jpeg", "title.scr"),
    ("export", "--view", "sepia", "title.scr"),
    ("extract", "--screen", "two", "title.scr"),
    ("correct", "32,0", "title.scr"),
    ("correct", "0,24", "title.scr"),
    ("correct-all", "-o", "out.scr", "title.scr", "game.tap"),
    ("export", "-o", "out.png", "title.scr", "game.tap"),
    ("extract", "--all-screens", "-o", "out.scr", "game.tap"),
    ("insert", "title.scr", "-o", "out.tap", "game.tap", "title.scr"),
    ("import", "title.png"),
    ("import", "title.png", "--output-dir", ".", "--encoding", "keep"),
    ("import", "title.png", "--encoding", "darkest", "--into", "game.tap"),
    ("import", "title.png", "-o", "out.scr", "--screen", "2"),
    ("import", "title.png", "title.png", "--into", "game.tap"),
    ("import", "title.png", "--into", "game.tap", "--all-screens"),
    ("import", "-", "--output-dir", "."),
    ("pack", "--packer", "lz4", "title.scr"),
    ("pack", "--all-screens", "-o", "out.zx0", "game.tap"),
)


class CommandLineTest(CliTestCase):
    def test_usage_errors(self):
        names = self.put(KIND["title.scr"], KIND["game.tap"])
        for args in USAGE_ERRORS:
            with self.subTest(args=" ".join(args)):
                run = self.cli(*args)
                self.assertRan(run, 2)
                self.assertTrue(run.stderr.startswith("inkswap-cli: "), run.stderr)
                self.assertIn(f"Try 'inkswap-cli {args[0]} --help'.", run.stderr)
                self.assertEqual(run.stdout, b"")
                self.assertEqual(self.listing(), sorted(names))
        for kind in (KIND["title.scr"], KIND["game.tap"]):
            self.assertUntouched(kind)
        run = self.cli("frobnicate", "title.scr")
        self.assertRan(run, 2)
        self.assertTrue(run.stderr.startswith("inkswap-cli: "), run.stderr)
        self.assertIn("Try 'inkswap-cli", run.stderr)

    def test_help_and_version(self):
        run = self.cli("--version")
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, b"inkswap-cli 1.0.0\n")
        run = self.cli("--help")
        self.assertSucceeded(run)
        for command in COMMANDS:
            self.assertRegex(run.stdout.decode(), rf"(?m)\b{re.escape(command)}\b")
        self.assertEqual(self.cli("-h").stdout, run.stdout)
        bare = self.cli()
        self.assertRan(bare, 2)
        self.assertEqual(bare.stdout, b"")
        self.assertEqual(bare.stderr, run.stdout.decode())
        options = {"info": "--json", "correct-all": "--dry-run", "correct": "--dry-run", "export": "--scale",
                   "extract": "--all-screens", "insert": "--screen", "import": "--encoding", "pack": "--packer",
                   "correct-for-size": "--clean-hidden"}
        usages = set()
        for command in COMMANDS:
            with self.subTest(command=command):
                usage = self.cli(command, "--help")
                self.assertSucceeded(usage)
                self.assertIn(command, usage.stdout.decode())
                self.assertIn(options[command], usage.stdout.decode())
                usages.add(usage.stdout)
        self.assertEqual(len(usages), len(COMMANDS), "each command its own usage")

    def test_existing_outputs_are_kept_without_force(self):
        raw, tap = KIND["title.scr"], KIND["game.tap"]
        self.put(raw, tap)
        self.write("title.png", b"old picture")
        self.write("fixed.tap", b"old tape")
        run = self.cli("export", "title.scr", "game.tap")
        self.assertRan(run, 1)
        self.assertEqual(len(run.errors), 1, run.stderr)
        self.assertTrue(run.errors[0].startswith("inkswap-cli: title.scr: "), run.stderr)
        self.assertTrue(run.errors[0].endswith("title.png exists (use --force to replace it)"), run.stderr)
        self.assertEqual(run.lines, ["game.tap: screen 1 -> game loading.png"])
        self.assertEqual(self.read("title.png"), b"old picture")
        run = self.cli("correct-all", "-o", "fixed.tap", "game.tap")
        self.assertRan(run, 1)
        self.assertTrue(run.stderr.endswith("fixed.tap exists (use --force to replace it)\n"), run.stderr)
        self.assertEqual(self.read("fixed.tap"), b"old tape")
        # With --force both are replaced.
        run = self.cli("export", "--force", "title.scr")
        self.assertSucceeded(run)
        self.assertPicture(rgb(self.path("title.png")), raw.screens[0], "colour", False, 1)
        run = self.cli("correct-all", "--force", "-o", "fixed.tap", "game.tap")
        self.assertSucceeded(run)
        self.assertHolds(tap, "fixed.tap", [all_corrected(tap.screens[0]), tap.screens[1]], {0})
        self.assertUntouched(tap)
        self.assertEqual(self.listing(), ["fixed.tap", "game loading.png", "game.tap", "title.png", "title.scr"])

    def test_an_output_of_the_run_is_never_replaced(self):
        first, second = noise(50), noise(51)
        self.write("a/title.scr", first)
        self.write("b/title.scr", second)
        for force in ([], ["--force"]):
            with self.subTest(force=force):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                os.mkdir(self.path("out"))
                run = self.cli("extract", *force, "--output-dir", "out", "a/title.scr", "b/title.scr")
                self.assertRan(run, 1)
                self.assertEqual(len(run.errors), 1, run.stderr)
                self.assertTrue(run.errors[0].startswith("inkswap-cli: b/title.scr: "), run.stderr)
                self.assertIn("would replace an output of this run", run.errors[0])
                self.assertEqual(len(run.lines), 1)
                self.assertEqual(self.listing("out"), ["title.scr"])
                self.assertEqual(self.read("out/title.scr"), first)

    def test_an_output_that_cannot_be_written(self):
        self.put(KIND["title.scr"])
        run = self.cli("export", "-o", "missing/title.png", "title.scr")
        self.assertRan(run, 1)
        self.assertEqual(run.errors, ["inkswap-cli: title.scr: missing/title.png could not be written"])
        self.assertEqual(self.listing(), ["title.scr"])

    def test_binary_output_to_a_terminal_is_refused(self):
        self.put(KIND["title.scr"])
        master, slave = pty.openpty()
        try:
            done = subprocess.run([PROGRAM, "extract", "-o", "-", "title.scr"], stdout=slave, stderr=subprocess.PIPE,
                                  cwd=self.folder, timeout=60)
            os.close(slave)
            shown = drain(master)
        finally:
            os.close(master)
        self.assertNotEqual(done.returncode, 0)
        self.assertLess(len(shown), 1000, "the screen's bytes went to the terminal")
        self.assertEqual(self.listing(), ["title.scr"])

    def test_progress_shows_on_a_terminal_only_when_a_batch_runs_long(self):
        self.put(KIND["title.scr"])
        screen = self.read("title.scr")
        for delay, shown_expected in ((0.0, False), (1.5, True)):
            with self.subTest(delay=delay):
                master, slave = pty.openpty()
                try:
                    # The second file is standard input, which arrives after the delay: the third
                    # file is then reached when the batch has run that long.
                    running = subprocess.Popen([PROGRAM, "info", "title.scr", "-", "title.scr"],
                                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=slave,
                                               cwd=self.folder)
                    time.sleep(delay)
                    results, _ = running.communicate(screen, timeout=60)
                    os.close(slave)
                    shown = drain(master).decode(errors="replace")
                finally:
                    os.close(master)
                self.assertEqual(running.returncode, 0)
                self.assertEqual(len(results.decode().splitlines()), 6, "the results stay on standard output")
                if shown_expected:
                    self.assertIn("\r\033[Kinkswap-cli: 3 of 3 files: title.scr", shown)
                    self.assertTrue(shown.endswith("\r\033[K"), f"the progress line is not cleared: {shown!r}")
                else:
                    self.assertEqual(shown, "")


# Pictures: PNGs written here with zlib, GIFs and BMPs by ImageMagick, and
# the tool's own exports; the screens they should make worked out here
# from the screens the pictures show.

def png_chunk(kind, data):
    return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")


def png_file(width, height, pixels, alpha=False):
    """A PNG of 8-bit RGB (or RGBA) pixels, rows from the top."""
    stride = width * (4 if alpha else 3)
    raw = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 6 if alpha else 2, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


def in_palette(rgb, normal):
    """The model's colours (normal 0x7F, bright 0xFF) in a palette of another normal intensity."""
    return bytes(rgb).translate(bytes(normal if value == 127 else value for value in range(256)))


def framed(rgb, scale=1, border=(0, 0), colour=b"\x00\x00\x00"):
    """The 256 x 192 pixels at the scale, with a border of whole Spectrum
    pixels (left and right, above and below) of one colour: the pixels,
    the width and the height."""
    across, down = border
    width = (256 + 2 * across) * scale
    side = colour * (across * scale)
    rows = []
    for y in range(192):
        line = b"".join(rgb[at:at + 3] * scale for at in range(y * 768, (y + 1) * 768, 3))
        rows += [side + line + side] * scale
    edge = [colour * width] * (down * scale)
    return b"".join(edge + rows + edge), width, (192 + 2 * down) * scale


def tone(attribute, ink):
    """The colour a cell's ink or paper shows: its number, plus 8 when bright; black is 0 either way."""
    number = attribute & 7 if ink else (attribute >> 3) & 7
    return number + 8 if number and attribute & 0x40 else number


def cell_tones(screen, column, row):
    """The colours the cell shows, with the pixels of each."""
    attribute = screen[ATTRIBUTES + row * 32 + column]
    inked = ink_count(screen, column, row)
    shown = {}
    for shade, count in ((tone(attribute, True), inked), (tone(attribute, False), 64 - inked)):
        if count:
            shown[shade] = shown.get(shade, 0) + count
    return shown


def decided(screen, column, row):
    """Whether fewest ink decides the cell's encoding: two colours, not 32 pixels each."""
    shown = cell_tones(screen, column, row)
    return len(shown) == 2 and 32 not in shown.values()


def tie_free(screen):
    """The screen with one pixel changed in every cell of 32 ink pixels."""
    changed = bytearray(screen)
    for row in range(24):
        for column in range(32):
            if ink_count(changed, column, row) == 32:
                changed[bitmap_offset(column, row, 0)] ^= 1
    return bytes(changed)


def cell_bytes(screen, column, row):
    return bytes(screen[bitmap_offset(column, row, line)] for line in range(8)) + bytes([screen[ATTRIBUTES + row * 32 + column]])


def fewest_ink(screen, replaced=bytes(SCREEN_BYTES)):
    """The screen import makes with fewest ink of a picture of the screen
    (tie_free) in place of replaced: the colour of fewer pixels is ink; a
    cell of one colour is paper, ink the same, no pixel set; FLASH, and the
    bright bit of an all-black cell, as replaced has them."""
    made = bytearray(SCREEN_BYTES)
    for row in range(24):
        for column in range(32):
            at = ATTRIBUTES + row * 32 + column
            shown = cell_tones(screen, column, row)
            ink = min(shown, key=shown.get)
            paper = max(shown, key=shown.get)
            inverted = len(shown) == 2 and tone(screen[at], True) != ink
            for line in range(8):
                offset = bitmap_offset(column, row, line)
                made[offset] = 0 if len(shown) == 1 else screen[offset] ^ (0xFF if inverted else 0)
            bright = any(shade > 7 for shade in shown) or (set(shown) == {0} and replaced[at] & 0x40)
            made[at] = (replaced[at] & 0x80) | (0x40 if bright else 0) | (paper & 7) << 3 | (ink & 7)
    return bytes(made)


def import_line(picture, cells=0, recoloured=0, listed=""):
    """The start of import's result line."""
    return (f"{picture}: {cells:,} cell{'s' if cells != 1 else ''} approximated, "
            f"{recoloured:,} pixel{'s' if recoloured != 1 else ''} recoloured{listed}")


PICTURE_FIXED = "is a PNG picture, which is never written into: give -o or --output-dir"


class PictureCase(CliTestCase):
    def write_png(self, name, screen, scale=1, border=(0, 0), border_colour=0, normal=127):
        """A picture of the screen, in a palette of that normal intensity."""
        rgb = in_palette(expected_picture(screen), normal)
        pixels, width, height = framed(rgb, scale, border, in_palette(colour(border_colour, False), normal))
        return self.write(name, png_file(width, height, pixels))

    def convert(self, name, screen, form):
        """A picture of the screen written by ImageMagick (form: GIF, BMP3, ...)."""
        self.write(name + ".rgb", expected_picture(screen))
        subprocess.run([CONVERT, "-size", "256x192", "-depth", "8", "rgb:" + self.path(name + ".rgb"),
                        f"{form}:{self.path(name)}"], check=True, timeout=60)
        os.remove(self.path(name + ".rgb"))
        os.utime(self.path(name), (OLD_TIME, OLD_TIME))

    def assertPictureUntouched(self, name, data):
        self.assertEqual(self.read(name), data, name)
        self.assertEqual(os.stat(self.path(name)).st_mtime, OLD_TIME, f"{name} written again")


class PictureOpenTest(PictureCase):
    def test_every_command_reads_a_picture_as_a_new_screen(self):
        # An emulator's screenshot: palette 0xC0, a blue border around it.
        screen = tie_free(noise(110))
        made = fewest_ink(screen)
        shot = self.read(self.write_png("shot.png", screen, border=(32, 24), border_colour=1, normal=0xC0))
        self.put(KIND["title.scr"], KIND["game.tap"])
        facts = "PNG, 320 x 240 pixels, scale 1, border 32 x 24 blue, palette 0xC0, 0 cells approximated"
        screen_line = f"  screen 1: 0 flashing cells, {cells_to_correct(made)} cells to correct"
        run = self.cli("info", "shot.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [f"shot.png: picture ({facts}), 1 screen", screen_line])
        run = self.cli("info", "--json", "shot.png")
        self.assertSucceeded(run)
        self.assertEqual(run.json["files"], [{
            "file": "shot.png", "kind": "picture", "machine": None, "damage": None,
            "picture": {"format": "PNG", "width": 320, "height": 240, "scale": 1,
                        "border": {"width": 32, "height": 24, "colour": "blue"}, "palette": "0xC0",
                        "recolouredPixels": 0, "approximatedCells": 0},
            "screens": [{"number": 1, "name": None, "bank": None, "display": None, "custom": False, "checksumWrong": False,
                         "flashingCells": 0, "cellsToCorrect": cells_to_correct(made), "member": None,
                         "memberMachine": None}],
            "passedOver": []}])
        # extract and export as from any screen: the screen, and its picture.
        run = self.cli("extract", "shot.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["shot.png: screen 1 -> shot.scr"])
        self.assertEqual(self.read("shot.scr"), made)
        run = self.cli("export", "--scale", "2", "-o", "again.png", "shot.png")
        self.assertSucceeded(run)
        self.assertPicture(rgb(self.path("again.png")), made, "colour", False, 2)
        # The picture is never written into, nor replaced by its own export.
        for args in (("correct-all",), ("correct-all", "--dry-run"), ("correct-all", "--force"), ("correct", "1,1"),
                     ("insert", "title.scr")):
            with self.subTest(args=args):
                run = self.cli(*args, "shot.png")
                self.assertRan(run, 1)
                self.assertEqual(run.errors, [f"inkswap-cli: shot.png: {PICTURE_FIXED}, or use import"])
                self.assertEqual(run.stdout, b"")
        for args in (("export",), ("export", "--force")):
            run = self.cli(*args, "shot.png")
            self.assertRan(run, 1)
            self.assertEqual(run.errors, ["inkswap-cli: shot.png: shot.png is the file it is made from: give another output"])
        self.assertPictureUntouched("shot.png", shot)
        # To new files its screen goes as a plain screen file, named after it.
        os.mkdir(self.path("out"))
        run = self.cli("correct", "1,1", "-o", "fixed.scr", "shot.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["shot.png: screen 1: 1 cell corrected"])
        self.assertEqual(self.read("fixed.scr"), cells_corrected(made, [(1, 1)]))
        run = self.cli("insert", "title.scr", "--output-dir", "out", "shot.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, ["shot.png: screen 1: screen put in"])
        self.assertEqual(self.listing("out"), ["shot.scr"])
        self.assertEqual(self.read("out/shot.scr"), KIND["title.scr"].screens[0])
        # A picture's screen put into a tape.
        run = self.cli("insert", "shot.png", "game.tap")
        self.assertSucceeded(run)
        self.assertHolds(KIND["game.tap"], "game.tap", [made, KIND["game.tap"].screens[1]], {0})
        self.assertPictureUntouched("shot.png", shot)

    def test_a_picture_from_standard_input(self):
        screen = tie_free(noise(111))
        made = fewest_ink(screen)
        picture = self.read(self.write_png("title.png", screen, scale=2))
        os.remove(self.path("title.png"))
        run = self.cli("info", "-", stdin=picture)
        self.assertSucceeded(run)
        self.assertEqual(run.lines[0], "-: picture (PNG, 512 x 384 pixels, scale 2, no border, palette Inkswap, "
                                       "0 cells approximated), 1 screen")
        run = self.cli("extract", "-", stdin=picture)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, made)
        run = self.cli("correct", "2,2", "-", stdin=picture)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, cells_corrected(made, [(2, 2)]))
        run = self.cli("import", "-", "-o", "new.scr", stdin=picture)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("-") + " -> new.scr"])
        self.assertEqual(self.read("new.scr"), made)
        run = self.cli("import", "-", "-o", "-", stdin=picture)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, made)
        # A file from standard input, the picture put in, to standard output.
        tap = KIND["game.tap"]
        self.write("title.png", picture)
        run = self.cli("import", "title.png", "--into", "-", "--screen", "2", stdin=tap.original)
        self.assertSucceeded(run)
        self.assertEqual(run.stdout, tap.build([tap.screens[0], fewest_ink(screen, tap.screens[1])], {1}))
        self.assertEqual(self.listing(), ["new.scr", "title.png"])

    def test_gif_and_bmp_pictures_written_by_imagemagick(self):
        screen = tie_free(without_flash(noise(112)))
        for name, form in (("title.gif", "GIF"), ("title.bmp", "BMP3"), ("deep.bmp", "BMP"), ("title.png", "PNG24")):
            with self.subTest(picture=name):
                self.convert(name, screen, form)
                run = self.cli("extract", "-o", "-", name)
                self.assertSucceeded(run)
                self.assertEqual(run.stdout, fewest_ink(screen))
                run = self.cli("info", name)
                self.assertSucceeded(run)
                kind = name.rsplit(".")[1].upper()
                self.assertEqual(run.lines[0], f"{name}: picture ({kind}, 256 x 192 pixels, scale 1, no border, "
                                               "palette Inkswap, 0 cells approximated), 1 screen")


class PictureImportTest(PictureCase):
    def test_exported_screens_of_every_kind_come_back_exactly_with_keep(self):
        names = self.put(*KINDS)
        forms = [("png", scale) for scale in range(1, 9)] + [("gif", 1), ("gif", 2)]
        for form, scale in forms:
            folder = f"{form}{scale}"
            os.mkdir(self.path(folder))
            run = self.cli("export", "--all-screens", "--format", form, "--scale", str(scale), "--output-dir", folder, *names)
            self.assertSucceeded(run)
        for kind in KINDS:
            for index, screen in enumerate(kind.screens):
                # And pictures of the screen as emulators save them: a border, their palette.
                bordered = [self.write_png(f"{kind.file}{index}.png", screen, border=(48, 52), border_colour=2, normal=0xD7),
                            self.write_png(f"{kind.file}{index}x2.png", screen, 2, (32, 24), 7, 0xCD)]
                pictures = [self.path(f"{form}{scale}/{kind.output(index, form)}") for form, scale in forms] + bordered
                for picture in pictures:
                    with self.subTest(file=kind.file, screen=index + 1, picture=os.path.relpath(picture, self.folder)):
                        run = self.cli("import", "--encoding", "keep", "--into", kind.file, "--screen", str(index + 1),
                                       "-o", "copy", picture)
                        self.assertSucceeded(run)
                        self.assertEqual(run.lines, [import_line(picture) + f" -> {kind.file}: screen {index + 1}: screen unchanged"])
                        self.assertEqual(self.read("copy"), kind.original)
                        os.remove(self.path("copy"))
                # In place nothing is written.
                run = self.cli("import", "--encoding", "keep", "--into", kind.file, "--screen", str(index + 1), pictures[0])
                self.assertSucceeded(run)
                self.assertUntouched(kind)

    def test_fewest_ink_is_correct_alls_encoding_where_that_rule_decides(self):
        screen = noise(120)
        self.write("noise.scr", screen)
        self.assertSucceeded(self.cli("correct-all", "-o", "fixed.scr", "noise.scr"))
        self.assertSucceeded(self.cli("export", "--scale", "3", "noise.scr"))
        self.assertSucceeded(self.cli("export", "--format", "gif", "noise.scr"))
        os.mkdir(self.path("out"))
        self.assertSucceeded(self.cli("import", "--output-dir", "out", "noise.png"))
        self.assertSucceeded(self.cli("import", "-o", "flash.scr", "noise.gif"))
        fixed, from_png, from_gif = self.read("fixed.scr"), self.read("out/noise.scr"), self.read("flash.scr")
        self.assertEqual(expected_picture(from_png), expected_picture(screen), "the picture shown")
        self.assertEqual(expected_picture(from_gif), expected_picture(screen), "the picture shown")
        cells = [(column, row) for row in range(24) for column in range(32) if decided(screen, column, row)]
        self.assertGreater(len(cells), 500)
        for column, row in cells:
            expected = cell_bytes(fixed, column, row)
            # A PNG shows no FLASH; a GIF's second frame does.
            self.assertEqual(cell_bytes(from_png, column, row), expected[:8] + bytes([expected[8] & 0x7F]), (column, row))
            self.assertEqual(cell_bytes(from_gif, column, row), expected, (column, row))

    def test_each_encoding_chooses_ink_and_paper(self):
        look = bytearray(SCREEN_BYTES)  # black but for three cells
        look[ATTRIBUTES + 0] = 0x39  # 10 blue ink pixels on white
        look[bitmap_offset(0, 0, 0)], look[bitmap_offset(0, 0, 1)] = 0xFF, 0xC0
        look[ATTRIBUTES + 1] = 0x6A  # 50 bright red ink pixels on bright cyan
        for line in range(8):
            look[bitmap_offset(1, 0, line)] = 0xFF if line < 6 else 0x07
        replaced = bytearray(SCREEN_BYTES)
        replaced[ATTRIBUTES + 0] = 0x0F  # white ink on blue, other pixels
        replaced[bitmap_offset(0, 0, 7)] = 0x0F
        for line in range(8):  # the same look encoded the same way, flashing
            replaced[bitmap_offset(1, 0, line)] = look[bitmap_offset(1, 0, line)]
        replaced[ATTRIBUTES + 1] = 0xEA
        replaced[ATTRIBUTES + 2] = 0xC0  # black and bright, flashing, with pixels set
        replaced[bitmap_offset(2, 0, 3)] = 0x5A
        self.write("look.png", png_file(256, 192, expected_picture(bytes(look))))
        self.write("replaced.scr", bytes(replaced))

        def cells(*shown):
            """A screen of nothing but the first three cells of row 0, each as eight pixel bytes and an attribute."""
            screen = bytearray(SCREEN_BYTES)
            for column, (lines, attribute) in enumerate(shown):
                for line, bits in enumerate(lines):
                    screen[bitmap_offset(column, 0, line)] = bits
                screen[ATTRIBUTES + column] = attribute
            return bytes(screen)
        blue = [0xFF, 0xC0, 0, 0, 0, 0, 0, 0]
        white = [255 - bits for bits in blue]
        red = [0xFF] * 6 + [0x07] * 2
        cyan = [255 - bits for bits in red]
        blank = [0] * 8
        expected = {
            # encoding: put into replaced, then as a new screen
            "fewest-ink": (cells((blue, 0x39), (cyan, 0xD5), (blank, 0xC0)), cells((blue, 0x39), (cyan, 0x55), (blank, 0))),
            "darker-paper": (cells((white, 0x0F), (cyan, 0xD5), (blank, 0xC0)), cells((white, 0x0F), (cyan, 0x55), (blank, 0))),
            "keep": (cells((white, 0x0F), (red, 0xEA), ([0, 0, 0, 0x5A, 0, 0, 0, 0], 0xC0)), None),
        }
        for encoding, (into, new) in expected.items():
            with self.subTest(encoding=encoding):
                run = self.cli("import", "--encoding", encoding, "--into", "replaced.scr", "-o", f"{encoding}.scr", "look.png")
                self.assertSucceeded(run)
                self.assertEqual(run.lines, [import_line("look.png") + " -> replaced.scr: screen 1: screen put in"])
                self.assertEqual(self.read(f"{encoding}.scr"), into)
                if new:
                    run = self.cli("import", "--encoding", encoding, "-o", f"new {encoding}.scr", "look.png")
                    self.assertSucceeded(run)
                    self.assertEqual(self.read(f"new {encoding}.scr"), new)
        self.assertEqual(self.read("replaced.scr"), bytes(replaced))

    def test_into_the_second_screen_of_a_tape(self):
        tap = KIND["game.tap"]
        self.put(tap)
        screen = tie_free(noise(121))
        self.write_png("title.png", screen, scale=4)
        run = self.cli("import", "title.png", "--into", "game.tap", "--screen", "2", "--dry-run")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("title.png") + " -> game.tap: screen 2: screen would be put in, "
                                     "checksum would be mended"])
        self.assertUntouched(tap)
        run = self.cli("import", "title.png", "--into", "game.tap", "--screen", "2")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("title.png") + " -> game.tap: screen 2: screen put in, checksum mended"])
        expected = fewest_ink(screen, tap.screens[1])
        self.assertHolds(tap, "game.tap", [tap.screens[0], expected], {1})
        # Only the block's data and its checksum changed.
        before, after = tap.original, self.read("game.tap")
        data = len(before) - 1 - SCREEN_BYTES  # the last block's data, then its checksum
        self.assertEqual(after[:data], before[:data])
        self.assertEqual(after[data:-1], expected)
        listed = subprocess.run(["tzxlist", self.path("game.tap")], capture_output=True, text=True, timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(re.findall(r"Checksum: 0x[0-9a-f]{2} \((\w+)\)", listed.stdout), ["PASS"] * 6)
        # Into the first, a new file from it.
        run = self.cli("import", "title.png", "--into", "game.tap", "-o", "new.tap")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("title.png") + " -> game.tap: screen 1: screen put in"])
        self.assertEqual(self.read("new.tap"), tap.build([fewest_ink(screen, tap.screens[0]), expected], {1}))
        self.assertEqual(self.read("game.tap"), after)

    def test_approximated_cells_are_counted_and_listed(self):
        pixels = bytearray(expected_picture(bytes(ATTRIBUTES) + bytes([0x38]) * 768))  # white paper

        def paint(x, y, rgb_value):
            pixels[(y * 256 + x) * 3:(y * 256 + x) * 3 + 3] = bytes(rgb_value)
        for x, y, value in ((24, 32, (127, 0, 0)), (25, 32, (127, 0, 0)), (26, 33, (127, 0, 0)),
                            (30, 39, (0, 127, 0)), (31, 39, (0, 127, 0)),  # cell 3,4: three colours
                            (255, 191, (255, 0, 0)),  # cell 31,23: bright red on white
                            (80, 80, (48, 48, 48)), (81, 80, (48, 48, 48)), (80, 81, (48, 48, 48)),
                            (87, 87, (48, 48, 48))):  # cell 10,10: nearest black, four pixels
            paint(x, y, value)
        for x in range(8):
            for y in range(8):  # cell 0,0: black and bright white
                paint(x, y, (255, 255, 255) if x == y else (0, 0, 0))
        self.write("clash.png", png_file(256, 192, bytes(pixels)))
        os.mkdir(self.path("out"))
        run = self.cli("import", "--list-cells", "--output-dir", "out", "clash.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("clash.png", 2, 4, ": 3,4 31,23") + " -> out/clash.scr"])
        run = self.cli("import", "--force", "--output-dir", "out", "clash.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("clash.png", 2, 4) + " -> out/clash.scr"])
        run = self.cli("info", "clash.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines[0], "clash.png: picture (PNG, 256 x 192 pixels, scale 1, no border, 4 pixels recoloured, "
                                       "2 cells approximated), 1 screen")
        # The exact cells are as the picture shows them.
        made = self.read("out/clash.scr")
        self.assertEqual(cell_bytes(made, 0, 0), bytes(0x80 >> line for line in range(8)) + bytes([0x47]))
        self.assertEqual(cell_bytes(made, 10, 10), bytes([0xC0, 0x80, 0, 0, 0, 0, 0, 0x01, 0x38]))
        self.assertEqual(cell_bytes(made, 5, 5), bytes(8) + bytes([0x3F]))

    def test_a_batch_goes_on_past_a_failed_picture(self):
        first, second = tie_free(noise(122)), tie_free(without_flash(noise(123)))
        self.write_png("a.png", first, scale=3)
        self.convert("b.gif", second, "GIF")
        self.write("c.png", self.read("a.png")[:-100])
        self.put(KIND["title.scr"])
        os.mkdir(self.path("out"))
        self.write("out/d.scr", b"old screen")
        self.write("d.png", self.read("a.png"))
        run = self.cli("import", "--output-dir", "out", "a.png", "c.png", "b.gif", "title.scr", "missing.png", "d.png")
        self.assertRan(run, 1)
        self.assertEqual(run.lines, [import_line("a.png") + " -> out/a.scr", import_line("b.gif") + " -> out/b.scr"])
        self.assertEqual(len(run.errors), 4, run.stderr)
        self.assertTrue(run.errors[0].startswith("inkswap-cli: c.png: a PNG picture that cannot be decoded: "), run.errors[0])
        self.assertEqual(run.errors[1:], [
            "inkswap-cli: title.scr: not a picture: PNG, GIF and BMP pictures are imported",
            f"inkswap-cli: missing.png: {UNREADABLE}",
            "inkswap-cli: d.png: out/d.scr exists (use --force to replace it)",
        ])
        self.assertEqual(self.listing("out"), ["a.scr", "b.scr", "d.scr"])
        self.assertEqual(self.read("out/a.scr"), fewest_ink(first))
        self.assertEqual(self.read("out/b.scr"), fewest_ink(second))
        self.assertEqual(self.read("out/d.scr"), b"old screen")
        run = self.cli("import", "--force", "--dry-run", "--output-dir", "out", "d.png")
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line("d.png") + " -> out/d.scr (dry run)"])
        self.assertEqual(self.read("out/d.scr"), b"old screen")
        run = self.cli("import", "--force", "--output-dir", "out", "d.png")
        self.assertSucceeded(run)
        self.assertEqual(self.read("out/d.scr"), fewest_ink(first))
        # Two pictures of one name: the second would replace the first's screen.
        self.write("again/a.png", self.read("b.gif"))
        run = self.cli("import", "--force", "--output-dir", "out", "c.png", "a.png", "again/a.png")
        self.assertRan(run, 1)
        self.assertEqual(run.lines, [import_line("a.png") + " -> out/a.scr"])
        self.assertEqual(run.errors[1:], ["inkswap-cli: again/a.png: out/a.scr would replace an output of this run"])
        self.assertEqual(self.read("out/a.scr"), fewest_ink(first))
        # Many pictures in one call, in groups: every one in order.
        names = []
        for index in range(150):
            names.append(f"many/{index:03d}.png")
            self.write(names[-1], self.read("a.png") if index % 2 else self.read("b.gif"))
        os.mkdir(self.path("many out"))
        run = self.cli("import", "--output-dir", "many out", *names)
        self.assertSucceeded(run)
        self.assertEqual(run.lines, [import_line(name) + f" -> many out/{name[5:8]}.scr" for name in names])
        for index, name in enumerate(names):
            self.assertEqual(self.read(f"many out/{index:03d}.scr"), fewest_ink(first if index % 2 else second), name)

    def test_where_a_picture_cannot_go(self):
        screen = tie_free(noise(124))
        self.write_png("title.png", screen)
        shot = self.read(self.write_png("shot.png", noise(125)))
        bitmap = noise(126, BITMAP_ONLY)
        self.write("bits.scr", bitmap)
        cut = DAMAGED[0]
        self.write(cut.file, cut.original)
        self.put(KIND["game.tap"])
        cases = (
            ("bits.scr", (), NO_ATTRIBUTES),
            ("cut.tap", (), damaged_in_place(cut.damage(cut.original))),
            ("shot.png", (), PICTURE_FIXED),
            ("shot.png", ("--dry-run",), PICTURE_FIXED),
            ("game.tap", ("--screen", "3"), "has no screen 3"),
        )
        for into, options, reason in cases:
            with self.subTest(into=into, options=options):
                run = self.cli("import", "title.png", "--into", into, *options)
                self.assertRan(run, 1)
                self.assertEqual(run.errors, [f"inkswap-cli: {into}: {reason}"])
                self.assertEqual(run.stdout, b"")
        self.assertEqual(self.read("bits.scr"), bitmap)
        self.assertEqual(self.read("cut.tap"), cut.original)
        self.assertPictureUntouched("shot.png", shot)
        self.assertUntouched(KIND["game.tap"])
        # A damaged file with --force, or to a new file; a picture's screen to a new file.
        run = self.cli("import", "title.png", "--into", "cut.tap", "--force")
        self.assertSucceeded(run)
        self.assertEqual(self.read("cut.tap"), cut.build([fewest_ink(screen, cut.screens[0])]))
        run = self.cli("import", "title.png", "--into", "shot.png", "-o", "shot.scr")
        self.assertSucceeded(run)
        self.assertEqual(self.read("shot.scr"), fewest_ink(screen, self.cli("extract", "-o", "-", "shot.png").stdout))
        self.assertPictureUntouched("shot.png", shot)


def gif_without_frames():
    """A GIF of 256 x 192 with a colour table and no image."""
    return b"GIF89a" + (256).to_bytes(2, "little") + (192).to_bytes(2, "little") + bytes([0x80, 0, 0]) + bytes(6) + b"\x3b"


def png_claiming(width, height):
    """A PNG whose header claims the size, with one row of data."""
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(bytes(1 + 3 * min(width, 1000)))) +
            png_chunk(b"IEND", b""))


def bmp_claiming(width, height):
    """A 24-bit BMP whose header claims the size, with a few bytes of pixels."""
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little")
    info += (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    size = 14 + len(info) + 16
    return b"BM" + size.to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little") + info + bytes(16)


class PictureRefusalTest(PictureCase):
    def test_bad_pictures_are_refused_with_the_reason_and_nothing_changes(self):
        black = bytes(3 * 256 * 192)
        seethrough = bytearray(b"\x00\x00\x00\xff" * (256 * 192))
        seethrough[4 * 1000 + 3] = 0x80
        blocks = bytearray(framed(black, 2)[0])
        blocks[3 * (512 * 10 + 21)] = 127  # one pixel of a 2 x 2 block red
        border = bytearray(framed(black, 1, (32, 24), b"\x00\x00\x7f")[0])
        border[0:3] = b"\x7f\x00\x00"  # the border's corner red
        self.put(KIND["title.scr"])
        exported = self.cli("export", "-o", "-", "title.scr").stdout
        too_large = "larger than 8,192 x 8,192 pixels"
        cases = (
            ("odd.png", png_file(301, 200, bytes(3 * 301 * 200)), f"a PNG picture of 301 x 200 pixels{WRONG_SIZE}"),
            ("small.png", png_file(200, 100, bytes(3 * 200 * 100)), f"a PNG picture of 200 x 100 pixels{WRONG_SIZE}"),
            ("seethrough.png", png_file(256, 192, bytes(seethrough), alpha=True), "a PNG picture with pixels that are not opaque"),
            ("blocks.png", png_file(512, 384, bytes(blocks)),
             "a PNG picture of 512 x 384 pixels whose pixels are not whole 2 x 2 blocks at the scale its size reads as"),
            ("border.png", png_file(320, 240, bytes(border)), "a PNG picture of 320 x 240 pixels whose border is not of one colour"),
            ("cut.png", exported[:len(exported) // 2], "a PNG picture that cannot be decoded: "),
            ("empty.gif", gif_without_frames(), "a GIF picture with no frame"),
            ("wide.png", png_claiming(9000, 1), f"a PNG picture {too_large}"),
            ("bomb.png", png_claiming(100000, 100000), f"a PNG picture {too_large}"),
            ("bomb.bmp", bmp_claiming(10000, 10000), f"a BMP picture {too_large}"),
        )
        for name, data, _ in cases:
            self.write(name, data)
        names = [name for name, _, _ in cases]
        os.mkdir(self.path("out"))
        commands = (("info",), ("info", "--json"), ("correct-all",), ("export", "--output-dir", "out"),
                    ("extract", "--output-dir", "out"), ("import", "--output-dir", "out"))
        for args in commands:
            with self.subTest(args=args):
                run = self.cli(*args, *names)
                self.assertRan(run, 1)
                self.assertEqual(len(run.errors), len(cases), run.stderr)
                for error, (name, _, reason) in zip(run.errors, cases):
                    self.assertTrue(error.startswith(f"inkswap-cli: {name}: {reason}"), error)
                    if not reason.endswith(": "):
                        self.assertEqual(error, f"inkswap-cli: {name}: {reason}")
                self.assertEqual(run.stdout, b"" if args != ("info", "--json") else b'{"files": []}\n')
        for name, _, reason in cases:
            with self.subTest(into=name):
                run = self.cli("import", name, "--into", "title.scr")
                self.assertRan(run, 1)
                self.assertEqual(len(run.errors), 1)
                self.assertTrue(run.errors[0].startswith(f"inkswap-cli: {name}: {reason}"), run.errors[0])
        self.assertEqual(self.listing("out"), [])
        for name, data, _ in cases:
            self.assertPictureUntouched(name, data)
        self.assertUntouched(KIND["title.scr"])


# Archives and disks as users get them: ZIP archives made by Python's
# zipfile and Info-ZIP's zip, TR-DOS disks laid out here as TR-DOS lays
# them, +3 disks formatted by libdsk and filled by cpmtools; what
# inkswap-cli writes into them is read back by the tools that made them.

README = b'Type LOAD "" and press ENTER.\r\n' * 8
NEW_SCREEN = noise(140)  # what insert puts in, from new.scr
MEMBER_SEPARATOR = " \u203a "  # between an archive's member and a member of that


def screen_line(number, screen, label="", end=""):
    """info's line of a screen; the label goes between its number and its counts."""
    return (f"  screen {number}{label}: {flashing_cells(screen)} flashing cells, "
            f"{cells_to_correct(screen)} cells to correct{end}")


# Commands that write into a file in place, run one after another on a
# file of two screens or more: the arguments, the screen changed, that
# screen afterwards, and the result line's report.
IN_PLACE = (
    (("insert", "new.scr"), 0, lambda screen: NEW_SCREEN, lambda before, after: "screen put in"),
    (("correct", "3,4", "--screen", "2"), 1, lambda screen: cells_corrected(screen, [(3, 4)]),
     lambda before, after: corrected_line(cells_changed(before, after))),
    (("correct-all", "--all-screens"), None, all_corrected,
     lambda before, after: corrected_line(cells_changed(before, after))),
)


def python_zip(members, method):
    """An archive of the members (name, bytes) by Python's zipfile."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


def info_zip(folder, members, *options, piped=False):
    """An archive of the members (name, bytes) by Info-ZIP's zip; piped:
    written to a pipe, where zip cannot go back to a member's header, so
    each member's CRC and sizes follow its data in a data descriptor."""
    for name, data in members:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
    names = [name for name, _ in members]
    target = "-" if piped else "archive.zip"
    made = subprocess.run(["zip", "-q", *options, target, *names], cwd=folder, capture_output=True, check=True, timeout=60)
    if piped:
        return made.stdout
    with open(os.path.join(folder, target), "rb") as file:
        data = file.read()
    os.remove(os.path.join(folder, target))
    return data


def info_zip_of_stream(data):
    """What Info-ZIP's zip makes of its standard input: the member "-",
    with a data descriptor and ZIP64 sizes."""
    return subprocess.run(["zip", "-q"], input=data, capture_output=True, check=True, timeout=60).stdout


def member_of(archive, path):
    """The bytes of the member at the path (inner.zip › game.tzx)."""
    for name in path.split(MEMBER_SEPARATOR):
        with zipfile.ZipFile(io.BytesIO(archive)) as opened:
            failed = opened.testzip()
            if failed is not None:
                raise AssertionError(f"{failed} does not match its CRC-32")
            archive = opened.read(name)
    return archive


class ZipCase(NamedTuple):
    file: str
    data: bytes
    tape: Kind  # the kind of the member that holds the screens
    member: str  # its path as info names it
    passed_over: tuple  # info's notes on the other members


@functools.cache
def zip_cases():
    """Archives of every layout, each of a tape and a readme."""
    tap, tzx = KIND["game.tap"], KIND["tape.tzx"]
    tzx_member, tap_member = ("game.tzx", tzx.original), ("game.tap", tap.original)
    readme = ("readme.txt", README)
    not_read = f"readme.txt: {NOT_A_KIND}"
    folder = tempfile.mkdtemp(prefix="inkswap-zip-")
    try:
        inner = info_zip(folder, [tzx_member, readme], "-9")
        return (
            ZipCase("stored.zip", python_zip([tzx_member, readme], zipfile.ZIP_STORED), tzx, "game.tzx", (not_read,)),
            ZipCase("deflated.zip", python_zip([readme, tap_member], zipfile.ZIP_DEFLATED), tap, "game.tap", (not_read,)),
            ZipCase("infozip.zip", info_zip(folder, [tap_member, readme]), tap, "game.tap", (not_read,)),
            ZipCase("streamed.zip", info_zip(folder, [tzx_member, readme], piped=True), tzx, "game.tzx", (not_read,)),
            ZipCase("zip64.zip", info_zip(folder, [readme, tzx_member], "-fz"), tzx, "game.tzx", (not_read,)),
            ZipCase("piped.zip", info_zip_of_stream(tap.original), tap, "-", ()),
            ZipCase("nested.zip", info_zip(folder, [("inner.zip", inner), readme], "-0"), tzx,
                    f"inner.zip{MEMBER_SEPARATOR}game.tzx", (not_read, f"inner.zip{MEMBER_SEPARATOR}{not_read}")),
        )
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def zip_differences(folder, before, after):
    """The names of the members zipcmp finds different (by name, size or CRC-32)."""
    paths = [os.path.join(folder, name) for name in ("compared-before.zip", "compared-after.zip")]
    for path, data in zip(paths, (before, after)):
        with open(path, "wb") as file:
            file.write(data)
    compared = subprocess.run(["zipcmp", *paths], capture_output=True, text=True, timeout=60)
    for path in paths:
        os.remove(path)
    if compared.returncode not in (0, 1):
        raise AssertionError(f"zipcmp failed: {compared.stderr}")
    return set(re.findall(r"(?m)^[-+]\s+\d+ [0-9a-f]{8} (.*)$", compared.stdout))


def kept_fields(info, changed):
    """What a member keeps when another is written, or when it is written
    (changed): the extra fields of a ZIP64 member hold its sizes."""
    extra = info.extra if info.filename != changed else None
    return info.filename, info.compress_type, info.date_time, info.comment, extra


def edited(screens, mended=lambda index: ""):
    """What each of IN_PLACE's commands makes of the screens, one after
    another: its arguments, the screens, those written so far (whose
    checksums are right), and the result lines' reports by screen index;
    mended: the report's end when a screen is first written."""
    screens, written = list(screens), set()
    for args, index, change, report in IN_PLACE:
        reports = {}
        for at in range(len(screens)) if index is None else (index,):
            before, screens[at] = screens[at], change(screens[at])
            reports[at] = report(before, screens[at]) + (mended(at) if at not in written else "")
            written.add(at)
        yield args, list(screens), set(written), reports


class ZipArchiveTest(CliTestCase):
    def put_zips(self):
        for case in zip_cases():
            self.write(case.file, case.data)
        return [case.file for case in zip_cases()]

    def test_the_archives_are_of_the_layouts_meant(self):
        cases = {case.file: case for case in zip_cases()}
        layouts = {}
        for name, case in cases.items():
            with zipfile.ZipFile(io.BytesIO(case.data)) as archive:
                layouts[name] = {(info.compress_type, bool(info.flag_bits & 8)) for info in archive.infolist()}
        self.assertEqual(layouts["stored.zip"], {(zipfile.ZIP_STORED, False)})
        self.assertEqual(layouts["deflated.zip"], {(zipfile.ZIP_DEFLATED, False)})
        self.assertEqual(layouts["streamed.zip"], {(zipfile.ZIP_DEFLATED, True)}, "data descriptors")
        self.assertEqual(layouts["piped.zip"], {(zipfile.ZIP_DEFLATED, True)})
        zip64 = cases["zip64.zip"].data
        self.assertEqual(zip64[18:26], b"\xff" * 8, "the first member's sizes in its ZIP64 field")
        self.assertIn(b"PK\x06\x06", zip64, "a ZIP64 end record")
        self.assertEqual(layouts["nested.zip"], {(zipfile.ZIP_STORED, False)})

    def test_info_names_each_screens_member_and_the_members_passed_over(self):
        names = self.put_zips()
        run = self.cli("info", *names)
        self.assertSucceeded(run)
        expected = []
        for case in zip_cases():
            kind = case.tape
            expected.append(f"{case.file}: ZIP archive, {len(kind.seeds)} screens")
            for index, ((label, _), screen) in enumerate(zip(kind.labels, kind.screens)):
                name = f' "{label}"' if label else ""
                expected.append(screen_line(index + 1, screen, f"{name} in {case.member}",
                                            " (checksum wrong)" if kind.checksum_wrong(index) else ""))
            expected += [f"  passed over: {note}" for note in case.passed_over]
        self.assertEqual(run.lines, expected)
        run = self.cli("info", "--json", *names)
        self.assertSucceeded(run)
        for case, entry in zip(zip_cases(), run.json["files"]):
            with self.subTest(archive=case.file):
                kind = case.tape
                self.assertEqual((entry["file"], entry["kind"], entry["damage"], entry["passedOver"]),
                                 (case.file, "zip", None, list(case.passed_over)))
                self.assertEqual([(s["number"], s["name"], s["member"], s["checksumWrong"], s["cellsToCorrect"])
                                  for s in entry["screens"]],
                                 [(i + 1, label, case.member, kind.checksum_wrong(i), cells_to_correct(screen))
                                  for i, ((label, _), screen) in enumerate(zip(kind.labels, kind.screens))])
        for case in zip_cases():
            self.assertEqual(self.read(case.file), case.data)

    def test_extract_names_each_screen_as_if_its_member_lay_beside_the_archive(self):
        self.put_zips()
        for case in zip_cases():
            with self.subTest(archive=case.file):
                folder = f"out {case.file}"
                os.mkdir(self.path(folder))
                run = self.cli("extract", "--all-screens", "--output-dir", folder, case.file)
                self.assertSucceeded(run)
                kind = case.tape
                stem = case.member.split(MEMBER_SEPARATOR)[-1].rsplit(".", 1)[0]
                outputs = [f"{stem} {label or f'screen {i + 1}'}.scr" for i, (label, _) in enumerate(kind.labels)]
                self.assertEqual(run.lines, [f"{case.file}: screen {i + 1} -> {folder}/{output}" for i, output in enumerate(outputs)])
                for output, screen in zip(outputs, kind.screens):
                    self.assertEqual(self.read(f"{folder}/{output}"), screen, output)
                self.assertEqual(self.read(case.file), case.data)

    def test_a_screen_written_in_place_changes_its_member_and_nothing_else(self):
        self.write("new.scr", NEW_SCREEN)
        for case in zip_cases():
            self.write(case.file, case.data)
            for args, screens, written, reports in edited(case.tape.screens, case.tape.mended):
                with self.subTest(archive=case.file, command=args[0]):
                    run = self.cli(*args, case.file)
                    self.assertSucceeded(run)
                    self.assertEqual(run.lines, [f"{case.file}: screen {i + 1}: {report}" for i, report in sorted(reports.items())])
                    tested = subprocess.run(["unzip", "-tq", self.path(case.file)], capture_output=True, text=True, timeout=60)
                    self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)
                    after = self.read(case.file)
                    self.assertEqual(member_of(after, case.member), case.tape.build(screens, written),
                                     "the member's tape differs from the original in its screens and their checksums only")
                    # At each level of the archive the member on the path changed alone; every member keeps
                    # its method, time and comment, the others their extra fields too.
                    before = case.data
                    for name in case.member.split(MEMBER_SEPARATOR):
                        self.assertEqual(zip_differences(self.folder, before, after), {name})
                        with zipfile.ZipFile(io.BytesIO(before)) as old, zipfile.ZipFile(io.BytesIO(after)) as new:
                            self.assertEqual([kept_fields(info, name) for info in new.infolist()],
                                             [kept_fields(info, name) for info in old.infolist()])
                            before, after = old.read(name), new.read(name)


def patched_zip(data, name, size=None, crc=None):
    """The archive with the member's size or CRC-32 changed in both its
    headers: a member whose numbers lie."""
    changed = bytearray(data)
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        local = archive.getinfo(name).header_offset
    central = int.from_bytes(data[data.rfind(b"PK\x05\x06") + 16:][:4], "little")
    while changed[central:central + 4] == b"PK\x01\x02":
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", changed, central + 28)
        if changed[central + 46:central + 46 + name_length] == name.encode():
            break
        central += 46 + name_length + extra_length + comment_length
    for crc_at, size_at in ((local + 14, local + 22), (central + 16, central + 24)):
        if crc is not None:
            struct.pack_into("<I", changed, crc_at, crc)
        if size is not None:
            struct.pack_into("<I", changed, size_at, size)
    return bytes(changed)


def bad_zips():
    """Archives of a member that does not read, after the tape or before it:
    the file, its bytes, the member whose numbers lie (zipfile finds it), and
    the damage info gives."""
    tap = ("game.tap", KIND["game.tap"].original)
    bomb = bytes(1 << 20)
    crc_wrong = zlib.crc32(README) ^ 1
    return (
        ("bomb.zip", patched_zip(python_zip([tap, ("big.bin", bomb)], zipfile.ZIP_DEFLATED), "big.bin", size=1000),
         "big.bin", "big.bin inflates past its declared size"),
        ("huge.zip", python_zip([tap, ("zeros.bin", bytes(65 << 20))], zipfile.ZIP_DEFLATED), None,
         "zeros.bin would inflate to more than 64 MiB"),
        ("crc.zip", patched_zip(python_zip([tap, ("readme.txt", README)], zipfile.ZIP_STORED), "readme.txt", crc=crc_wrong),
         "readme.txt", "readme.txt does not match its CRC-32"),
        ("first.zip", patched_zip(python_zip([("readme.txt", README), tap], zipfile.ZIP_DEFLATED), "readme.txt", crc=crc_wrong),
         "readme.txt", "readme.txt does not match its CRC-32"),
    )


class BadZipTest(CliTestCase):
    def test_a_member_that_does_not_read_is_damage_and_nothing_is_written(self):
        cases = bad_zips()
        for name, data, lying, _ in cases:
            self.write(name, data)
            with zipfile.ZipFile(io.BytesIO(data)) as archive:
                self.assertEqual(archive.testzip(), lying, name)
        names = [name for name, _, _, _ in cases]
        tap = KIND["game.tap"]
        run = self.cli("info", *names)
        self.assertRan(run, 1)
        expected = []
        for name, _, _, damage in cases[:-1]:
            expected.append(f"{name}: ZIP archive (damaged: {damage}), 2 screens")
            expected += [screen_line(1, tap.screens[0], ' "loading" in game.tap'),
                         screen_line(2, tap.screens[1], " in game.tap", " (checksum wrong)")]
        self.assertEqual(run.lines, expected)
        self.assertEqual(run.errors, [f"inkswap-cli: first.zip: damaged: {cases[-1][3]}"])
        run = self.cli("info", "--json", *names)
        self.assertRan(run, 1)
        self.assertEqual([(e["file"], e["damage"], len(e["screens"])) for e in run.json["files"]],
                         [(name, damage, 2) for name, _, _, damage in cases[:-1]])
        for args in (("correct-all",), ("correct-all", "--all-screens")):
            with self.subTest(args=args):
                run = self.cli(*args, *names)
                self.assertRan(run, 1)
                self.assertEqual(run.errors, [f"inkswap-cli: {name}: {damaged_in_place(damage)}" for name, _, _, damage in cases[:-1]] +
                                 [f"inkswap-cli: first.zip: damaged: {cases[-1][3]}"])
                self.assertEqual(run.stdout, b"")
        for name, data, _, _ in cases:
            self.assertEqual(self.read(name), data, name)
            self.assertEqual(os.stat(self.path(name)).st_mtime, OLD_TIME, f"{name} written again")


class TrdosFile(NamedTuple):
    name: str
    type: str
    start: int
    data: bytes
    deleted: bool = False

    def entry(self):
        """Its catalogue entry without the first sector and track (an .scl's)."""
        name = (b"\x01" + self.name.encode()[1:]) if self.deleted else self.name.encode()
        return (name.ljust(8) + self.type.encode() + self.start.to_bytes(2, "little") +
                len(self.data).to_bytes(2, "little") + bytes([trdos_sectors(self.data)]))


TRDOS_SECTOR = 256
TRDOS_TRACK = 16 * TRDOS_SECTOR


def trdos_sectors(data):
    return -(-len(data) // TRDOS_SECTOR)


def trd_image(files, label=b"GAMEDISK"):
    """A TR-DOS disk of 80 tracks on two sides as TR-DOS lays it out: the
    files' sectors one after another from track 1, the catalogue in sectors
    0 to 7 of track 0, the disk information in sector 8."""
    image = bytearray(160 * TRDOS_TRACK)
    sector = 16  # track 1, sector 0
    for index, file in enumerate(files):
        image[index * 16:index * 16 + 16] = file.entry() + bytes([sector % 16, sector // 16])
        image[sector * TRDOS_SECTOR:sector * TRDOS_SECTOR + len(file.data)] = file.data
        sector += trdos_sectors(file.data)
    information = 8 * TRDOS_SECTOR
    image[information + 0xE1:information + 0xE8] = bytes([sector % 16, sector // 16, 0x16, len(files)]) + \
        (160 * 16 - sector).to_bytes(2, "little") + b"\x10"
    image[information + 0xF4] = sum(file.deleted for file in files)
    image[information + 0xF5:information + 0xFD] = label
    return bytes(image)


def scl_archive(files):
    """The files (deleted ones are not kept) as an .scl archive: the
    signature, the count, the entries, the files' sectors and the sum of
    every byte before it."""
    kept = [file for file in files if not file.deleted]
    body = b"SINCLAIR" + bytes([len(kept)]) + b"".join(file.entry() for file in kept)
    body += b"".join(file.data.ljust(trdos_sectors(file.data) * TRDOS_SECTOR, b"\x00") for file in kept)
    return body + (sum(body) & 0xFFFFFFFF).to_bytes(4, "little")


def trd_catalogue(image):
    """The files a .trd image's catalogue lists, deleted ones left out, as
    TR-DOS reads them: (name, type, start, bytes)."""
    files = []
    for at in range(0, 8 * TRDOS_SECTOR, 16):
        entry = image[at:at + 16]
        if entry[0] == 0:
            break
        if entry[0] == 1:
            continue
        first = (entry[15] * 16 + entry[14]) * TRDOS_SECTOR
        length = int.from_bytes(entry[11:13], "little")
        files.append((entry[:8].decode().rstrip(), chr(entry[8]), int.from_bytes(entry[9:11], "little"), image[first:first + length]))
    return files


def game_disk(screens):
    """A BASIC loader, the screen "LOADING", a deleted screen, code, and the
    screen "title"."""
    loading, title = screens
    return (
        TrdosFile("boot", "B", len(LOADER), LOADER),
        TrdosFile("LOADING", "C", 16384, loading),
        TrdosFile("old", "C", 16384, noise(141), deleted=True),
        TrdosFile("code", "C", 32768, noise(142, 900)),
        TrdosFile("title", "C", 16384, title),
    )


class DiskCase(NamedTuple):
    file: str
    text: str  # the kind as info writes it
    json: str
    labels: tuple  # the screens' names
    build: Callable  # the file from the screens
    seeds: tuple

    @property
    def screens(self):
        return tuple(noise(seed) for seed in self.seeds)

    @property
    def original(self):
        return self.build(self.screens)


TRDOS_CASES = (
    DiskCase("game.trd", "TR-DOS disk image", "trd", ("LOADING.C", "title.C"), lambda s: trd_image(game_disk(s)), (143, 144)),
    DiskCase("demo.scl", "TR-DOS SCL archive", "scl", ("LOADING.C", "title.C"), lambda s: scl_archive(game_disk(s)), (145, 146)),
    DiskCase("title.scl", "TR-DOS SCL archive", "scl", ("title.C",), lambda s: scl_image(s[0]), (147,)),
)


class DiskCaseTest(CliTestCase):
    """What every disk case is checked for: info, extract, and the screens
    written in place one command after another."""

    CASES = ()  # the disks of the subclass

    def setUp(self):
        super().setUp()
        for case in self.CASES:
            self.write(case.file, case.original)

    def assertDescribedExtractedAndKept(self):
        self.assertDisksDescribed(self.CASES)
        self.assertExtracted(self.CASES)
        for case in self.CASES:
            self.assertEqual(self.read(case.file), case.original)

    def assertDisksDescribed(self, cases):
        names = [case.file for case in cases]
        run = self.cli("info", *names)
        self.assertSucceeded(run)
        expected = []
        for case in cases:
            count = len(case.seeds)
            expected.append(f"{case.file}: {case.text}, {count} screen{'s' if count != 1 else ''}")
            expected += [screen_line(i + 1, screen, f' "{label}"') for i, (label, screen) in enumerate(zip(case.labels, case.screens))]
        self.assertEqual(run.lines, expected)
        run = self.cli("info", "--json", *names)
        self.assertSucceeded(run)
        entries = run.json["files"]
        self.assertEqual([(e["file"], e["kind"], e["damage"], e["passedOver"]) for e in entries],
                         [(case.file, case.json, None, []) for case in cases])
        self.assertEqual([[(s["name"], s["member"], s["cellsToCorrect"]) for s in e["screens"]] for e in entries],
                         [[(label, None, cells_to_correct(s)) for label, s in zip(case.labels, case.screens)] for case in cases])

    def assertExtracted(self, cases):
        os.mkdir(self.path("out"))
        run = self.cli("extract", "--all-screens", "--output-dir", "out", *[case.file for case in cases])
        self.assertSucceeded(run)
        outputs = [(case, f"{case.file.rsplit('.', 1)[0]} {label.replace(':', '_')}.scr", screen)
                   for case in cases for label, screen in zip(case.labels, case.screens)]
        self.assertEqual([line.split(" -> ")[1] for line in run.lines], [f"out/{output}" for _, output, _ in outputs])
        for _, output, screen in outputs:
            self.assertEqual(self.read(f"out/{output}"), screen, output)

    def edit_in_place(self, case, check):
        """Runs IN_PLACE's commands on the case's file, and after each
        check(screens) with the screens it should hold."""
        self.write("new.scr", NEW_SCREEN)
        for args, screens, _, reports in edited(case.screens):
            with self.subTest(file=case.file, command=args[0]):
                run = self.cli(*args, case.file)
                self.assertSucceeded(run)
                self.assertEqual(run.lines, [f"{case.file}: screen {i + 1}: {report}" for i, report in sorted(reports.items())])
                check(screens)


class TrdosDiskTest(DiskCaseTest):
    CASES = TRDOS_CASES

    def test_info_and_extract(self):
        self.assertDescribedExtractedAndKept()

    def test_screens_written_in_place_change_their_sectors_alone(self):
        final = {}

        def check(case, screens):
            self.assertEqual(self.read(case.file), case.build(screens))
            final[case.file] = screens
        for case in TRDOS_CASES[:2]:
            self.edit_in_place(case, functools.partial(check, case))
        title = TRDOS_CASES[2]
        run = self.cli("correct-all", title.file)
        self.assertSucceeded(run)
        self.assertEqual(self.read(title.file), title.build([all_corrected(title.screens[0])]))
        # Fuse's scl2trd makes a disk of a saved archive, its files as they are.
        if shutil.which("scl2trd") is None:
            self.skipTest("scl2trd (fuse-emulator-utils) is not installed")
        converted = subprocess.run(["scl2trd", self.path("demo.scl"), self.path("converted.trd")],
                                   capture_output=True, text=True, timeout=60)
        self.assertEqual(converted.returncode, 0, converted.stderr)
        kept = [(file.name, file.type, file.start, file.data) for file in game_disk(final["demo.scl"]) if not file.deleted]
        self.assertEqual(trd_catalogue(self.read("converted.trd")), kept)


# +3 disks by libdsk's dskform in both CPCEMU layouts, the files copied on
# by cpmtools' cpmcp: (name on the disk, bytes); a screen file is its
# +3DOS header, then the screen.
def plus3_files(screens):
    screen, title = screens
    return (
        ("0:GAME.BIN", noise(148, 3072)),  # whole records: cpmcp gives it back as it was
        ("0:SCREEN.SCR", plus3dos_file(screen)),
        ("0:LOADER.BAS", plus3dos_with(noise(149), type_byte=0)),  # a program of a screen's length
        ("1:TITLE.SCR", plus3dos_file(title)),
    )


def cpm(tool, layout, image, *args, options=()):
    """Runs a cpmtools program on the image in the +3's format; its output."""
    done = subprocess.run([tool, *options, "-f", "pcw", "-T", layout, image, *args], capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{tool} {' '.join(args)}: {done.stderr.decode(errors='replace')}")
    return done.stdout


@functools.cache
def plus3_image(layout, screens):
    """A disk formatted by dskform in the layout, the files copied on by cpmcp."""
    folder = tempfile.mkdtemp(prefix="inkswap-dsk-")
    try:
        image, source = os.path.join(folder, "disk.dsk"), os.path.join(folder, "copied")
        subprocess.run(["dskform", "-type", layout, "-format", "pcw180", image], capture_output=True, check=True, timeout=60)
        for name, data in plus3_files(screens):
            with open(source, "wb") as file:
                file.write(data)
            cpm("cpmcp", layout, image, source, name)
        with open(image, "rb") as file:
            return file.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# The layouts as dskform's -type and cpmtools' -T name them, by file.
PLUS3_LAYOUTS = {"plus3.dsk": "dsk", "extended.dsk": "edsk"}
PLUS3_CASES = tuple(
    DiskCase(file, "+3 disk image", "dsk", ("SCREEN.SCR", "1:TITLE.SCR"),
             lambda s, layout=layout: plus3_image(layout, tuple(s)), seeds)
    for (file, layout), seeds in zip(PLUS3_LAYOUTS.items(), ((150, 151), (152, 153))))


class Plus3DiskTest(DiskCaseTest):
    CASES = PLUS3_CASES

    def test_info_and_extract(self):
        self.assertDescribedExtractedAndKept()

    def test_cpmtools_copy_the_screens_written_in_place_off_the_disk(self):
        def check(case, layout, image, listed, screens):
            # The disk is the one the tools make with those screens, and they read it.
            self.assertEqual(self.read(case.file), case.build(screens))
            self.assertEqual(cpm("cpmls", layout, image, options=["-l"]), listed)
            for name, data in plus3_files(screens):
                copied = self.path("copied")
                cpm("cpmcp", layout, image, name, copied)
                self.assertEqual(self.read("copied"), data, name)
                os.remove(copied)
        for case in PLUS3_CASES:
            layout, image = PLUS3_LAYOUTS[case.file], self.path(case.file)
            listed = cpm("cpmls", layout, image, options=["-l"])
            self.edit_in_place(case, functools.partial(check, case, layout, image, listed))


def drain(master):
    """What a terminal's program side wrote, once it has closed its end."""
    shown = b""
    while select.select([master], [], [], 0.2)[0]:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other end is closed and drained
            break
        if not chunk:
            break
        shown += chunk
    return shown


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    if not os.access(PROGRAM, os.X_OK):
        sys.exit(f"{PROGRAM}: not a program")
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]])


if __name__ == "__main__":
    main()
