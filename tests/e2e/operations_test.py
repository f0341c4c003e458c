"""End-to-end tests of the Operations menu as a user works it: clicks taken
back with Ctrl+Z and done again with Ctrl+Y and Ctrl+Shift+Z, Correct All
Cells chosen from the menu and saved, the colour picture exported with
Ctrl+E and decoded by ImageMagick, the status line's packed size
against the screen packed by Export Packed, unpacked here, and Correct
for Size saved with Ctrl+S; every picture checked against the
independent model of the screen.

    python3 tests/e2e/operations_test.py <inkswap.exe> [<build-dir> [<window_probe.exe>]]
"""

import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from inkswap_driver import (  # noqa: E402
    GRID_BOX,
    UserTestCase,
    decoded_png,
    noise,
    run_tests_with_probe,
    wait_for,
    windows_path,
)
from screen_reference import bitmap_offset, correct_all_cells, expected_picture, shown_colours  # noqa: E402
from zx0_reference import unpack_zx0  # noqa: E402


def ink_heavy_screen(seed):
    """Noise with two cells at the rule's edge: cell (0, 0) has exactly 32
    ink pixels (left alone), cell (1, 0) 33 (corrected)."""
    screen = bytearray(noise(seed))
    for column, last in ((0, 0x00), (1, 0x80)):
        for line in range(8):
            screen[bitmap_offset(column, 0, line)] = 0xF0 if line < 7 else last | 0x0F
    return screen


class OperationsTest(UserTestCase):
    NAME = "picture.scr"

    def arguments(self):
        self.screen = ink_heavy_screen(51)
        self.path = self.write(self.NAME, bytes(self.screen))
        return [windows_path(self.path)]

    def setUp(self):
        super().setUp()
        self.assertTrue(wait_for(lambda: self.inkswap.status() == self.NAME), self.inkswap.status())
        self.highlight = self.hover(3, 2)
        self.assertShows(self.screen, self.highlight)

    def test_undo_and_redo_walk_through_the_clicks(self):
        screen = bytearray(self.screen)
        states = [bytes(screen)]
        for column, row in ((4, 5), (10, 7)):
            self.correct(screen, column, row)
            states.append(bytes(screen))
        highlight = 7 * 32 + 10  # the pointer left the cell it corrected last for the keys
        for keys, state in (
            ("ctrl+z", 1),
            ("ctrl+z", 0),
            ("ctrl+z", 0),  # nothing left to take back
            ("ctrl+y", 1),
            ("ctrl+shift+z", 2),
            ("ctrl+y", 2),  # nothing left to do again
            ("ctrl+z", 1),
            ("ctrl+z", 0),
        ):
            with self.subTest(keys=keys, state=state):
                self.inkswap.key(keys)
                self.assertShows(states[state], highlight)
        # Back at the loaded bytes the picture is no longer modified.
        self.assertTrue(wait_for(lambda: self.inkswap.status().startswith(f"{self.NAME} |")), self.inkswap.status())

    def test_correct_all_cells_from_the_menu_is_saved_and_taken_back_in_one_step(self):
        corrected = bytearray(self.screen)
        correct_all_cells(corrected)
        self.assertNotEqual(corrected, self.screen)
        self.inkswap.choose_operation("Correct All Cells")
        self.assertShows(corrected, self.highlight)
        self.save(self.path, bytes(corrected))
        self.inkswap.key("ctrl+z")
        self.assertShows(self.screen, self.highlight)

    def test_ctrl_e_exports_the_colour_picture_without_highlight_or_grid(self):
        screen = bytearray(self.screen)
        self.correct(screen, 6, 6)
        self.inkswap.click_box(GRID_BOX)
        target = os.path.join(self.folder, "exported.png")
        self.assertTrue(self.inkswap.export(target), "the export dialog came and went")
        self.assertTrue(wait_for(lambda: os.path.exists(target)), "the PNG is written")
        self.assertEqual(decoded_png(target), expected_picture(screen))
        self.assertTrue(self.inkswap.status().startswith(f"{self.NAME} * |"), "still modified")
        self.assertEqual(self.read(self.path), bytes(self.screen), "the screen file is left alone")

    def test_an_export_into_a_removed_folder_says_so(self):
        status = self.inkswap.status()
        gone = os.path.join(self.folder, "gone")
        self.assertTrue(self.inkswap.export(os.path.join(gone, "lost.png")), "the export dialog came and went")
        self.assertTrue(self.inkswap.dismiss_box("Error"), "a message box says why")
        self.assertFalse(os.path.exists(gone), "nothing made on the way")
        self.assertEqual(self.inkswap.status(), status)
        self.assertShows(self.screen, self.highlight)


def banded_screen():
    """A screen that packs small: blank bitmap, a band of colours on each
    row; a correction there makes it pack larger."""
    screen = bytearray(6144)
    screen += bytes(0o70 | row % 8 for row in range(24) for _ in range(32))
    return screen


class PackedSizeTest(UserTestCase):
    NAME = "bands.scr"

    def arguments(self):
        self.screen = banded_screen()
        self.path = self.write(self.NAME, bytes(self.screen))
        return [windows_path(self.path)]

    def exported(self, name):
        """The screen as Export Packed writes it, unpacked here, and the
        stream's length."""
        target = os.path.join(self.folder, name)
        self.assertTrue(self.inkswap.export_packed(target), "the export dialog came and went")
        self.assertTrue(wait_for(lambda: os.path.exists(target)), "the packed screen is written")
        stream = self.read(target)
        return unpack_zx0(stream), len(stream)

    def test_the_status_line_shows_the_packed_size_after_a_load_and_after_a_click(self):
        self.assertTrue(wait_for(lambda: self.inkswap.packed_size() is not None), self.inkswap.status_line())
        screen, length = self.exported("loaded.zx0")
        self.assertEqual(screen, bytes(self.screen))
        self.assertEqual(self.inkswap.packed_size(), ("ZX0", length))
        self.assertTrue(self.inkswap.status_line().startswith(f"{self.NAME} | ZX0 "), self.inkswap.status_line())

        corrected = bytearray(self.screen)
        self.correct(corrected, 4, 5)
        screen, clicked = self.exported("clicked.zx0")
        self.assertEqual(screen, bytes(corrected))
        self.assertNotEqual(clicked, length, "the click changed the packed size")
        self.assertTrue(wait_for(lambda: self.inkswap.packed_size() == ("ZX0", clicked)), self.inkswap.status_line())


def blank_colours_screen(seed):
    """Blank cells in random colours: their inks nobody sees, free to pack
    smaller; a few flash, whose inks show in the second phase."""
    chance = random.Random(seed)
    attributes = bytes(
        (0x80 if chance.randrange(8) == 0 else 0) | chance.randrange(64) for _ in range(768)
    )
    return bytes(6144) + attributes


class SizeCorrectionTest(UserTestCase):
    NAME = "blank.scr"

    def arguments(self):
        self.screen = blank_colours_screen(33)
        self.path = self.write(self.NAME, self.screen)
        return [windows_path(self.path)]

    def test_correct_for_size_saves_a_screen_that_looks_the_same_and_packs_smaller(self):
        self.assertTrue(wait_for(lambda: self.inkswap.packed_size() is not None), self.inkswap.status_line())
        packer, before = self.inkswap.packed_size()
        self.inkswap.choose_operation("Correct for Size")
        note = re.compile(
            r"Correct for Size: [0-9,]+ cells changed, [0-9,]+ bytes saved \(ZX0 ([0-9,]+) -> ([0-9,]+) bytes\)"
        )
        found = wait_for(lambda: note.search(self.inkswap.status()), timeout=30.0)
        self.assertTrue(found, self.inkswap.status_line())
        self.assertTrue(self.inkswap.status().startswith(f"{self.NAME} * |"), self.inkswap.status())
        said_before, said_after = (int(size.replace(",", "")) for size in found.groups())
        self.assertEqual(said_before, before)
        self.assertLess(said_after, before)
        self.assertTrue(wait_for(lambda: self.inkswap.packed_size() == (packer, said_after)), self.inkswap.status_line())

        self.inkswap.key("ctrl+s")
        self.assertTrue(wait_for(lambda: self.read(self.path) != self.screen), "the corrected screen is saved")
        saved = self.read(self.path)
        self.assertEqual(len(saved), len(self.screen))
        self.assertEqual(shown_colours(saved), shown_colours(self.screen), "the same look in both phases")
        target = os.path.join(self.folder, "saved.zx0")
        self.assertTrue(self.inkswap.export_packed(target), "the export dialog came and went")
        self.assertTrue(wait_for(lambda: os.path.exists(target)), "the packed screen is written")
        stream = self.read(target)
        self.assertEqual(unpack_zx0(stream), saved)
        self.assertEqual(len(stream), said_after, "packed smaller by what the note said")


def main():
    return run_tests_with_probe(__doc__, __file__)


if __name__ == "__main__":
    sys.exit(main())
