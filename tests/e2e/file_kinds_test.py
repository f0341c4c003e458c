"""End-to-end tests of the kinds of file Inkswap tells apart by what they
hold, as a user meets them: a gzip file of an SNA's size dropped, refused
with a box that names it, and left alone, and a ZIP archive of that size
read as the archive it is; a Timex TC2048 snapshot's two
display files; a custom loader's screen in a tape corrected and saved, its
checksum kept right or kept wrong as it was found; a damaged tape whose
screen is shown and corrected but saved only as a screen file of its own;
and a bitmap without attributes, shown black on white, that nothing
corrects.

    python3 tests/e2e/file_kinds_test.py <inkswap.exe> [<build-dir> [<window_probe.exe>]]
"""

import gzip
import io
import os
import sys
import time
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from inkswap_driver import (  # noqa: E402
    UserTestCase,
    find_window,
    noise,
    run,
    run_tests_with_probe,
    screen_width,
    wait_for,
)
from screen_reference import ATTRIBUTES, SCREEN_BYTES, correct_cell  # noqa: E402
from snapshot_files import (  # noqa: E402
    A,
    ALT_AF,
    ALT_BC,
    ALT_DE,
    ALT_HL,
    BANK,
    BC,
    BORDER,
    DE,
    F,
    HL,
    I,
    IX,
    IY,
    PC,
    R,
    SNA48_SIZE,
    SP,
    filled_bank,
    run_coded,
    word,
)
from tape_files import checksum, data_block, program_header, screen_block, screen_header, tap_file  # noqa: E402

NOT_A_PICTURE = "this is not ZX Spectrum picture!"
NOT_SAVED = "this picture could not be saved!"
CUSTOM_FLAG = 0xAA  # a turbo loader's own flag, not the ROM's 0xFF
SECOND_DISPLAY = 8192  # where a Timex machine's second display file starts in the page at 16384
BITMAP_BYTES = ATTRIBUTES  # a screen without its attributes
BLACK_ON_WHITE = 0x38  # paper 7, ink 0


def zip_archive(size):
    """A real ZIP archive of exactly size bytes: a deflated screen, and a
    stored member whose length makes up the rest."""

    def build(padding):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as archive:
            for name, data, method in (("screen.scr", noise(90), zipfile.ZIP_DEFLATED),
                                       ("padding.bin", bytes(padding), zipfile.ZIP_STORED)):
                member = zipfile.ZipInfo(name, date_time=(2026, 12, 1, 12, 0, 0))
                member.compress_type = method
                archive.writestr(member, data)
        return buffer.getvalue()

    archive = build(size - len(build(0)))
    assert len(archive) == size
    return archive


def gzip_file(data, size):
    """data in one gzip member of exactly size bytes, the header's comment
    making up the rest."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    deflated = packer.compress(data) + packer.flush()
    trailer = zlib.crc32(data).to_bytes(4, "little") + len(data).to_bytes(4, "little")
    comment = b"c" * (size - 10 - len(deflated) - len(trailer) - 1) + b"\x00"
    return b"\x1f\x8b\x08\x10" + bytes(4) + b"\x02\x03" + comment + deflated + trailer


def z80_tc2048(display1, display2, port, stored=False):
    """A version 3 Z80 snapshot of hardware mode 14 (Timex TC2048), its
    memory as a 48K machine's pages 8, 4 and 5 (16384, 32768, 49152), run
    coded or stored: page 8 holds display file 1 at its start and display
    file 2 at 8,192; port is the last byte written to port 0xFF, whose
    screen mode says which display file shows."""
    header = bytes([A, F]) + word(BC) + word(HL) + word(0) + word(SP) + bytes([I, R & 0x7F])
    header += bytes([(R >> 7) | (BORDER << 1)]) + word(DE) + word(ALT_BC) + word(ALT_DE) + word(ALT_HL)
    header += bytes([ALT_AF >> 8, ALT_AF & 0xFF]) + word(IY) + word(IX) + bytes([1, 1, 1])
    extra = word(PC) + bytes([14, 0, port, 0x03, 0]) + bytes(16)
    extra += word(0x0800) + bytes([1, 0, 0, 0, 0xFF, 0xFF]) + bytes(20) + bytes(3)
    between = filled_bank(20)[:SECOND_DISPLAY - SCREEN_BYTES]
    page8 = bytes(display1) + between + bytes(display2) + filled_bank(21)[:BANK - SECOND_DISPLAY - SCREEN_BYTES]
    blocks = b""
    for number, data in ((8, page8), (4, filled_bank(22)), (5, filled_bank(23))):
        kept = data if stored else run_coded(data)
        blocks += word(0xFFFF if stored else len(kept)) + bytes([number]) + kept
    return header + word(len(extra)) + extra + blocks


def custom_block(screen, checksum_byte):
    """A custom loader's block of the screen: its flag, the 6,912 bytes and
    the checksum byte given."""
    return bytes([CUSTOM_FLAG]) + bytes(screen) + bytes([checksum_byte])


def custom_tape(standard, custom, checksum_byte):
    """A custom loader's screen, then a standard named one: the custom one
    comes first in the file and is offered second."""
    return tap_file([custom_block(custom, checksum_byte), screen_header("loading"), screen_block(standard)])


def cut_tape(screen):
    """A named screen, then a program header and its block cut short: the
    file and where its damaged block starts."""
    blocks = [screen_header("loading"), screen_block(screen), program_header("game", 600)]
    whole = tap_file(blocks)
    return (whole + tap_file([data_block(0xFF, noise(91, 600))]))[:len(whole) + 300], len(whole)


def with_attribute(screen, column, row, attribute):
    changed = bytearray(screen)
    changed[ATTRIBUTES + row * 32 + column] = attribute
    return bytes(changed)


def corrected(screen, column, row):
    changed = bytearray(screen)
    correct_cell(changed, column, row)
    return bytes(changed)


def changed_pixels(before, after, top):
    """(x, y) of every pixel of two screenshots, below top, that differs."""
    width = screen_width()
    found = []
    for y in range(top, len(before) // (3 * width)):
        row = slice(y * width * 3, (y + 1) * width * 3)
        if before[row] != after[row]:
            found.extend((x, y) for x in range(width) if before[row][x * 3:x * 3 + 3] != after[row][x * 3:x * 3 + 3])
    return found


class FileKindsTest(UserTestCase):
    def assertStatus(self, start):
        self.assertTrue(wait_for(lambda: self.inkswap.status().startswith(start)), self.inkswap.status())

    def box_lines(self, title):
        """The lines of the message box of that title, read while it shows;
        then the box is closed."""
        self.assertIsNotNone(find_window(title), f"an {title!r} box")
        text = wait_for(lambda: self.inkswap.read_probe(f"box {title}"))
        self.assertTrue(self.inkswap.dismiss_box(title))
        return text.splitlines()

    def assertUntouched(self, path, data, stamp):
        self.assertEqual(self.read(path), data)
        self.assertEqual(os.stat(path).st_mtime_ns, stamp)

    def old_stamp(self, path):
        """Dates the file back an hour, so that any write shows in its time."""
        stamp = os.stat(path).st_mtime_ns - 3600 * 10**9
        os.utime(path, ns=(stamp, stamp))
        return stamp

    def test_a_gzip_file_of_an_sna_size_is_refused_by_name_and_left_alone(self):
        packed = gzip_file(noise(91), SNA48_SIZE)
        self.assertEqual(gzip.decompress(packed), noise(91))
        picture = self.write("picture.scr", noise(92))
        screen, _ = self.load(picture)
        status = self.inkswap.status()
        path = self.write("game.sna", packed)
        stamp = self.old_stamp(path)
        self.inkswap.drop([path])
        self.assertEqual(self.box_lines("Error"), [NOT_A_PICTURE, "A gzip-compressed file, not a kind of file Inkswap reads."])
        self.assertShows(screen, self.hover(3, 2))
        self.assertEqual(self.inkswap.status(), status)
        # Save still goes to the picture that was loaded.
        self.correct(screen, 4, 4)
        self.save(picture, bytes(screen))
        self.assertUntouched(path, packed, stamp)

    def test_a_zip_archive_of_an_sna_size_is_read_as_the_archive_it_is(self):
        archive = zip_archive(SNA48_SIZE)
        self.assertTrue(zipfile.is_zipfile(io.BytesIO(archive)))
        path = self.write("game.sna", archive)
        stamp = self.old_stamp(path)
        self.inkswap.drop([path])
        self.assertShows(bytearray(noise(90)), self.hover(3, 2))
        self.assertStatus("game.sna \u203a screen.scr |")
        self.assertUntouched(path, archive, stamp)

    def test_a_timex_snapshot_shows_display_file_1_then_display_file_2(self):
        display1, display2 = noise(93), noise(94)
        for coding, stored in (("run coded", False), ("stored", True)):
            with self.subTest(coding=coding):
                path = self.write(f"timex {coding}.z80", z80_tc2048(display1, display2, 0, stored))
                self.inkswap.drop([path])
                self.assertShows(display1, self.hover(3, 2))
                self.assertStatus(f"timex {coding}.z80 (Timex TC2048): display file 1 |")
                self.inkswap.key("Next")  # Page Down
                self.assertShows(display2, self.hover(3, 2))
                self.assertStatus(f"timex {coding}.z80 (Timex TC2048): display file 2 |")

    def test_a_custom_loaders_screen_is_saved_with_its_checksum_as_it_was_found(self):
        standard = noise(95)
        # Red ink on white paper in the cell corrected: the swap changes the
        # block's XOR, so that a checksum made right differs from one kept.
        custom = with_attribute(noise(96), 7, 7, 0x3A)
        right = checksum(bytes([CUSTOM_FLAG]) + custom)
        fixed = corrected(custom, 7, 7)
        self.assertNotEqual(checksum(bytes([CUSTOM_FLAG]) + fixed), right)
        wrong_note = " (checksum wrong, kept: its loader's own check may reject the change)"
        # (name, the checksum found, the one saved, the status's note)
        cases = (
            ("right.tap", right, checksum(bytes([CUSTOM_FLAG]) + fixed), ""),
            ("wrong.tap", right ^ 0x5A, right ^ 0x5A, wrong_note),
        )
        for name, found, saved_checksum, note in cases:
            with self.subTest(name=name):
                original = custom_tape(standard, custom, found)
                path = self.write(name, original)
                self.inkswap.drop([path])
                self.assertShows(standard, self.hover(3, 2))
                self.assertStatus(f'{name}: screen 1 of 2 "loading" |')
                self.inkswap.key("Next")
                screen = bytearray(custom)
                self.assertShows(screen, self.hover(3, 2))
                self.assertStatus(f"{name}: screen 2 of 2 (custom block){note} |")
                self.correct(screen, 7, 7)
                expected = custom_tape(standard, bytes(screen), saved_checksum)
                self.save(path, expected)
                # Only the screen's bytes changed, and the checksum after
                # them where it was right: the custom block comes first,
                # its screen from byte 3.
                saved = self.read(path)
                changed = {at for at in range(len(original)) if original[at] != saved[at]}
                self.assertLessEqual(changed, set(range(3, 3 + SCREEN_BYTES + 1)))
                self.assertEqual(3 + SCREEN_BYTES in changed, saved_checksum != found)
                self.assertStatus(f"{name}: screen 2 of 2 (custom block){note} |")

    def test_a_damaged_tape_shows_its_screen_and_saves_it_only_as_a_screen_file(self):
        original, damaged_at = cut_tape(noise(97))
        path = self.write("game.tap", original)
        stamp = self.old_stamp(path)
        self.inkswap.drop([path])
        screen = bytearray(noise(97))
        self.assertShows(screen, self.hover(3, 2))
        self.assertStatus('game.tap: screen 1 of 1 "loading" (damaged) |')
        self.correct(screen, 9, 9)
        self.assertStatus('game.tap: screen 1 of 1 "loading" (damaged) * |')
        self.inkswap.key("ctrl+s")
        damage = f"the block at byte {damaged_at:,} runs past the end"
        self.assertEqual(self.box_lines("Error"),
                         [NOT_SAVED, f"The file is damaged ({damage}): use Save As to keep the screen."])
        self.assertUntouched(path, original, stamp)
        self.assertEqual(os.listdir(self.folder), ["game.tap"], "nothing written beside it")
        self.assertStatus('game.tap: screen 1 of 1 "loading" (damaged) * |')
        copy = os.path.join(self.folder, "copy.scr")
        self.assertTrue(self.inkswap.save_as(copy), "the save dialog came and went")
        self.assertTrue(wait_for(lambda: os.path.exists(copy) and self.read(copy) == bytes(screen)))
        self.assertStatus("copy.scr |")
        self.assertUntouched(path, original, stamp)

    def operations_menu(self, area=None):
        """The Operations menu's pixels as it shows, opened as a user opens
        it (a click on the File title, Right) and closed again with Escape;
        and the rectangle they fill on the screen: where the menu's opening
        changed the client area, unless an area is given."""
        left, top = self.inkswap.client
        run("xdotool", "mousemove", str(left + 15), str(top - 10))
        time.sleep(0.3)
        before = self.inkswap.screenshot()
        self.inkswap.click()
        time.sleep(0.5)
        run("xdotool", "key", "Right")
        time.sleep(0.5)
        shot = self.inkswap.screenshot()
        run("xdotool", "key", "Escape", "Escape")
        if area is None:
            changed = changed_pixels(before, shot, top)
            self.assertTrue(changed, "the menu opened")
            xs, ys = [x for x, _ in changed], [y for _, y in changed]
            area = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        return self.inkswap.region(shot, *area), area

    def test_a_bitmap_only_screen_shows_black_on_white_and_nothing_corrects_it(self):
        # The menu with a whole screen loaded, Correct All Cells offered.
        self.load(self.write("picture.scr", noise(98)))
        offered, area = self.operations_menu()
        bitmap = noise(99, BITMAP_BYTES)
        path = self.write("bits.scr", bitmap)
        self.inkswap.drop([path])
        shown = bytearray(bitmap + bytes([BLACK_ON_WHITE]) * (SCREEN_BYTES - BITMAP_BYTES))
        self.assertShows(shown, self.hover(3, 2))
        self.assertStatus("bits.scr (bitmap only) |")
        self.inkswap.click()
        time.sleep(0.6)  # time for a change to be drawn, and no double click after
        self.assertShows(shown, self.hover(3, 2))
        self.assertStatus("bits.scr (bitmap only) |")
        # Greyed: the one item whose look changed, its black text gone.
        greyed, _ = self.operations_menu(area)
        width = area[2]
        rows = sorted({at // width for at in range(len(offered)) if offered[at] != greyed[at]})
        self.assertTrue(rows, "not greyed: the menu looks as when Correct All Cells was offered")
        self.assertLess(rows[-1] - rows[0], 24, f"more than one item changed: rows {rows}")
        changed = [at for at in range(len(offered)) if offered[at] != greyed[at]]
        self.assertIn((0, 0, 0), [offered[at] for at in changed], "black text where it was offered")
        self.assertNotIn((0, 0, 0), [greyed[at] for at in changed], "no black text where greyed")
        self.assertEqual(self.read(path), bitmap)


def main():
    return run_tests_with_probe(__doc__, __file__)


if __name__ == "__main__":
    sys.exit(main())
