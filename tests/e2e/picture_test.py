"""End-to-end tests of pictures in the program, as a user works them: a PNG
dropped opens as a new screen, both pictures pixel for pixel as the model
of the import says, saved as a .scr it is asked about until then; Import
Picture (Ctrl+I) into the second screen of a tape, taken back, done again
and saved, the tape changed only in that screen's block and its checksum;
a picture with clashes counted in the status line and its cells framed in
the colour view until View > Mark Approximated Cells takes the frames
away; File > Import Encoding chosen from the keyboard and kept for the
next run.

    python3 tests/e2e/picture_test.py <inkswap.exe> [<build-dir> [<window_probe.exe>]]
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from inkswap_driver import (  # noqa: E402
    UserTestCase,
    find_window,
    noise,
    run,
    run_tests_with_probe,
    wait_for,
    windows_path,
)
from picture_files import framed, imported_screen, picture_of, png  # noqa: E402
from screen_reference import ATTRIBUTES, bitmap_offset, colour, expected_rows, first_difference  # noqa: E402
from tape_files import checksum, tap_blocks  # noqa: E402
from tape_test import game_tape  # noqa: E402

IMPORT_DIALOG = "Import Picture"
QUESTION = "Inkswap"
MARK = bytes((255, 128, 0))  # the frames' orange
SETTINGS_KEY = r"HKCU\Software\Inkswap"


def without_flash(screen):
    changed = bytearray(screen)
    for at in range(ATTRIBUTES, ATTRIBUTES + 768):
        changed[at] &= 0x7F
    return bytes(changed)


def with_marks(rows, cells, zoom=2):
    """The colour canvas's rows with a frame one pixel wide along the
    inside of each cell's edge."""
    size = 8 * zoom
    rows = [bytearray(row) for row in rows]
    for column, row in cells:
        left, top = column * size, row * size
        for y in range(top, top + size):
            xs = range(left, left + size) if y in (top, top + size - 1) else (left, left + size - 1)
            for x in xs:
                rows[y][x * 3:x * 3 + 3] = MARK
    return [bytes(row) for row in rows]


def stored_encoding():
    """The ImportEncoding value in the session's registry, or None."""
    result = subprocess.run(["wine", "reg", "query", SETTINGS_KEY, "/v", "ImportEncoding"],
                            capture_output=True, text=True)
    for line in result.stdout.splitlines():
        if "ImportEncoding" in line:
            return line.split()[-1]
    return None


def forget_encoding():
    subprocess.run(["wine", "reg", "delete", SETTINGS_KEY, "/v", "ImportEncoding", "/f"], capture_output=True)


class PictureTest(UserTestCase):
    def setUp(self):
        forget_encoding()  # every test starts from the default
        self.addCleanup(forget_encoding)
        super().setUp()

    def write_png(self, name, screen, scale=1, border=(0, 0), border_colour=colour(0, False)):
        width, height, pixels = framed(picture_of(screen), scale, *border, border_colour)
        return self.write(name, png(width, height, pixels))

    def assertStatus(self, start):
        self.assertTrue(wait_for(lambda: self.inkswap.status().startswith(start)), self.inkswap.status())

    def import_picture(self, path):
        """Ctrl+I, the picture's name typed into the dialog, Return."""
        self.inkswap.key("ctrl+i")
        self.assertIsNotNone(find_window(IMPORT_DIALOG), "the Import Picture dialog comes")
        time.sleep(0.5)  # the name box takes the keys once the dialog is up
        run("xdotool", "type", "--delay", "20", windows_path(path))
        run("xdotool", "key", "Return")
        self.assertTrue(wait_for(lambda: find_window(IMPORT_DIALOG, timeout=0) is None), "the dialog goes")

    def test_a_dropped_png_opens_as_a_new_screen_saved_where_the_user_says(self):
        screen = without_flash(noise(91))
        # 640 x 480: at 2x with the emulators' border, or at 1x with a wide one.
        path = self.write_png("title.png", screen, 2, (32, 24), colour(1, False))
        expected = imported_screen(picture_of(screen))
        self.inkswap.drop([path])
        self.assertStatus("title.png (picture, 2x, border blue) * | 0 cells approximated, 0 pixels recoloured")
        self.assertShows(expected, self.hover(3, 2))
        target = os.path.join(self.folder, "title.scr")
        self.assertTrue(self.inkswap.name_in_save_dialog("ctrl+s", target), "Save asks for a name")
        self.assertTrue(wait_for(lambda: os.path.exists(target) and self.read(target) == expected),
                        "the screen is written as a .scr")
        self.assertStatus("title.scr | title.png imported (2x, border blue)")
        self.assertEqual(self.read(path), png(*framed(picture_of(screen), 2, 32, 24, colour(1, False))),
                         "the picture is left alone")

    def test_an_unsaved_opened_picture_is_asked_about_before_the_program_ends(self):
        self.inkswap.drop([self.write_png("title.png", without_flash(noise(92)))])
        self.assertStatus("title.png (picture, 1x, no border) *")
        self.inkswap.key("ctrl+q")
        self.assertIsNotNone(find_window(QUESTION), "the question comes")
        self.assertEqual(self.inkswap.read_probe(f"box {QUESTION}"), "Save the screen made of title.png?")
        run("xdotool", "key", "Escape")
        self.assertTrue(wait_for(lambda: find_window(QUESTION, timeout=0) is None))
        time.sleep(0.5)
        self.assertIsNone(self.inkswap.process.poll(), "Cancel: still running")
        self.inkswap.key("ctrl+q")
        self.assertIsNotNone(find_window(QUESTION))
        run("xdotool", "key", "n")
        self.assertEqual(self.inkswap.process.wait(timeout=10), 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["title.png"], "nothing written")

    def test_a_picture_imported_into_a_tapes_second_screen_is_one_step_saved_into_the_tape(self):
        first, second = noise(93), noise(94)
        original = game_tape(first, second)
        tape = self.write("game.tap", original)
        self.inkswap.drop([tape])
        self.assertShows(first, self.hover(3, 2))
        self.inkswap.key("Next")
        highlight = self.hover(3, 2)
        self.assertShows(second, highlight)
        picture = without_flash(noise(95))
        # FLASH and the bright bit of all-black cells come from the screen replaced.
        expected = imported_screen(picture_of(picture), second)
        self.import_picture(self.write_png("edited.png", picture))
        self.assertShows(expected, highlight)
        self.assertStatus("game.tap: screen 2 of 2 * | edited.png imported (1x, no border): "
                          "0 cells approximated, 0 pixels recoloured")
        for keys, screen in (("ctrl+z", second), ("ctrl+y", expected)):
            with self.subTest(keys=keys):
                self.inkswap.key(keys)
                self.assertShows(screen, highlight)
        self.save(tape, game_tape(first, expected))
        saved = self.read(tape)
        block_start = len(original) - 6914  # the last block: flag, screen, checksum
        changed = [at for at in range(len(original)) if original[at] != saved[at]]
        self.assertTrue(changed and all(block_start < at < len(original) for at in changed), changed)
        self.assertTrue(all(checksum(block) == 0 for block in tap_blocks(saved)), "every checksum right")

    def test_a_picture_with_clashes_shows_the_count_and_frames_the_cells(self):
        screen = bytearray(without_flash(noise(96)))
        clashes = [(3, 4), (20, 10)]
        for column, row in clashes:
            screen[ATTRIBUTES + row * 32 + column] = 7 << 3 | 2  # red ink on white paper
            screen[bitmap_offset(column, row, 7)] &= 0xFE  # its last pixel paper
        picture = bytearray(picture_of(screen))
        for column, row in clashes:
            # A bright green pixel among normal colours: the cell cannot be
            # two colours of one brightness. Of the pairs that change
            # fewest pixels, red and white; the green pixel goes to the
            # nearer, white, and the cell is as before.
            at = ((row * 8 + 7) * 256 + column * 8 + 7) * 3
            picture[at:at + 3] = colour(4, True)
        self.inkswap.drop([self.write("clash.png", png(256, 192, bytes(picture)))])
        self.assertStatus("clash.png (picture, 1x, no border) * | 2 cells approximated, 0 pixels recoloured")
        highlight = self.hover(31, 23)
        made = imported_screen(picture_of(screen))
        self.assertShowsRows(1, with_marks(expected_rows(made, 1, highlight, False), clashes))
        self.assertShowsRows(0, expected_rows(made, 0, highlight, False))
        self.inkswap.open_file_menu()
        # View > Mark Approximated Cells: up from the first item, past Packer,
        # Palette, Border Colour and Border at the menu's end.
        run("xdotool", "key", "Right", "Right", "Up", "Up", "Up", "Up", "Up", "Return")
        self.hover(31, 23)
        self.assertShows(made, highlight)

    def assertShowsRows(self, canvas, expected):
        def difference():
            return first_difference(self.inkswap.canvas_pixels(self.inkswap.screenshot(), canvas), expected)

        self.assertTrue(wait_for(lambda: difference() is None, timeout=3), f"canvas {canvas}: {difference()}")

    def test_the_import_encoding_chosen_in_the_menu_holds_in_the_next_run(self):
        screen = noise(97)
        path = self.write("busy.scr", screen)
        self.inkswap.drop([path])
        self.assertShows(screen, self.hover(3, 2))
        self.inkswap.open_file_menu()
        # Open.., Save, Save As..., Import Picture..., Import Encoding; its
        # third item.
        run("xdotool", "key", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Down", "Return")
        self.assertTrue(wait_for(lambda: stored_encoding() == "keep"), stored_encoding())
        self.inkswap.key("ctrl+q")
        self.assertEqual(self.inkswap.process.wait(timeout=10), 0)
        self.start(keep_settings=True)
        self.inkswap.drop([path])
        highlight = self.hover(3, 2)
        self.assertShows(screen, highlight)
        # The screen's own picture, imported under Keep, gives its bytes back.
        self.import_picture(self.write_png("same.png", screen))
        self.assertStatus("busy.scr | same.png imported (1x, no border)")
        self.assertShows(screen, highlight)


def main():
    return run_tests_with_probe(__doc__, __file__)


if __name__ == "__main__":
    sys.exit(main())
