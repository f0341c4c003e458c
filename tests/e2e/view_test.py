"""End-to-end tests of the View menu, the exports and the keys, as a user
works them: Ctrl+1 to Ctrl+4 and the window's size, every pixel of both
pictures at 1x, F over a picture with FLASH cells and both phases seen
within a second, Export GIF decoded by ImageMagick into its two frames and
their delays, Ctrl+C read back from the clipboard by another process, and
the arrow keys and Enter.

    python3 tests/e2e/view_test.py <inkswap.exe> [<build-dir> [<window_probe.exe>]]
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from inkswap_driver import (  # noqa: E402
    GRID_BOX,
    UserTestCase,
    noise,
    run,
    run_tests_with_probe,
    wait_for,
    windows_path,
)
from screen_reference import ATTRIBUTES, correct_cell, expected_picture, expected_rows  # noqa: E402


def without_flash(screen):
    changed = bytearray(screen)
    for at in range(ATTRIBUTES, ATTRIBUTES + 768):
        changed[at] &= 0x7F
    return bytes(changed)


def flashing(screen, cells):
    """The screen with FLASH set in the cells only."""
    changed = bytearray(without_flash(screen))
    for column, row in cells:
        changed[ATTRIBUTES + row * 32 + column] |= 0x80
    return bytes(changed)


def layout_client(zoom):
    """The client area below the menu bar at the zoom and 96 DPI, as the
    window's layout gives it: two pictures with their borders, the spaces,
    the rows of check boxes and of the status line, and below the status
    line the 10 pixels it stands in from the left."""
    return 2 * (256 * zoom + 4) + 14 + 27, 20 + 192 * zoom + 4 + 2 + 20 + 10


class ViewTest(UserTestCase):
    def load_screen(self, name, screen):
        screen, highlight = self.load(self.write(name, screen))
        return bytearray(screen), highlight

    def test_zoom_keys_size_the_window_and_every_pixel_shows_at_1x(self):
        screen, _ = self.load_screen("picture.scr", noise(81))
        self.assertEqual(self.inkswap.client_size(), layout_client(2), "2x: the window as it opened")
        # Ctrl+4 would not fit the test's 1600 x 1200 desktop: greyed, nothing happens.
        for keys, zoom in (("ctrl+1", 1), ("ctrl+3", 3), ("ctrl+4", 3), ("ctrl+2", 2), ("ctrl+1", 1)):
            with self.subTest(keys=keys):
                self.inkswap.key(keys)
                self.assertTrue(wait_for(lambda: self.inkswap.client_size() == layout_client(zoom)),
                                f"{keys}: {self.inkswap.client_size()}")
                self.inkswap.read_canvases()
                self.assertEqual(self.inkswap.canvas_size(1), (256 * zoom, 192 * zoom))
        highlight = self.hover(7, 5, zoom=1)
        self.assertShows(screen, highlight, zoom=1)
        self.inkswap.click()
        correct_cell(screen, 7, 5)
        self.assertShows(screen, highlight, zoom=1)

    def test_a_second_start_has_the_zoom_palette_and_grid_the_first_ended_with(self):
        screen, _ = self.load_screen("picture.scr", noise(86))
        path = os.path.join(self.folder, "picture.scr")
        self.inkswap.key("ctrl+3")
        self.assertTrue(wait_for(lambda: self.inkswap.client_size() == layout_client(3)))
        self.inkswap.locate()  # the larger window may have moved to stay on the screen
        self.inkswap.click_box(GRID_BOX)
        # View > Palette > Emulator (0xC0): up from the View menu's first
        # item past Packer, then the submenu's second item.
        self.inkswap.open_file_menu()
        run("xdotool", "key", "Right", "Right", "Up", "Up", "Right", "Down", "Return")
        self.inkswap.key("ctrl+q")
        self.assertEqual(self.inkswap.process.wait(timeout=10), 0)
        self.start([windows_path(path)], keep_settings=True)
        self.assertTrue(wait_for(lambda: self.inkswap.client_size() == layout_client(3)), self.inkswap.client_size())
        self.inkswap.read_canvases()
        for canvas in (0, 1):
            expected = expected_rows(screen, canvas, -1, True, 3)
            if canvas == 1:
                # The emulators' palette: normal colours at 0xC0, not 0x7F;
                # the bitmap view stays grey on black.
                expected = [row.replace(b"\x7f", b"\xc0") for row in expected]
            self.assertTrue(wait_for(lambda: self.inkswap.canvas_pixels(self.inkswap.screenshot(), canvas) == expected),
                            f"canvas {canvas} at 3x with the grid, in the 0xC0 palette")

    def test_f_flashes_the_flashing_cells_both_phases_within_a_second(self):
        cells = [(3, 3), (4, 3), (5, 3), (20, 15)]
        screen, highlight = self.load_screen("flash.scr", flashing(noise(82), cells))
        self.inkswap.move_to_client(520, 200)  # the highlight stays where the pointer left
        plain = expected_rows(screen, 1, highlight, False)
        swapped = expected_rows(screen, 1, highlight, False, 2, True)
        bitmap = expected_rows(screen, 0, highlight, False)
        self.assertTrue(wait_for(lambda: self.inkswap.canvas_pixels(self.inkswap.screenshot(), 1) == plain))
        self.inkswap.key("f")
        seen = set()
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline and len(seen) < 2:
            shot = self.inkswap.screenshot()
            shown = self.inkswap.canvas_pixels(shot, 1)
            seen.update(name for name, rows in (("plain", plain), ("swapped", swapped)) if shown == rows)
            self.assertEqual(self.inkswap.canvas_pixels(shot, 0), bitmap, "the bitmap view never flashes")
        self.assertEqual(seen, {"plain", "swapped"})
        self.inkswap.key("f")
        self.assertTrue(wait_for(lambda: self.inkswap.canvas_pixels(self.inkswap.screenshot(), 1) == plain),
                        "Flash off: back in the plain phase")

    def test_export_gif_gives_the_two_phases_320_ms_each(self):
        screen, _ = self.load_screen("flash.scr", flashing(noise(83), [(0, 0), (31, 23), (9, 9)]))
        target = os.path.join(self.folder, "picture.gif")
        self.assertTrue(self.inkswap.name_in_save_dialog("ctrl+shift+e", target), "the export dialog came and went")
        self.assertTrue(wait_for(lambda: os.path.exists(target)), "the GIF is written")
        frames = subprocess.run(["convert", target, "-coalesce", "-depth", "8", "rgb:-"],
                                check=True, capture_output=True).stdout
        size = 256 * 192 * 3
        self.assertEqual(len(frames), 2 * size, "two frames")
        swapped = bytearray(screen)
        for at in range(ATTRIBUTES, ATTRIBUTES + 768):
            if swapped[at] & 0x80:
                a = swapped[at]
                swapped[at] = (a & 0xC0) | ((a & 7) << 3) | ((a >> 3) & 7)
        self.assertEqual(frames[:size], expected_picture(screen))
        self.assertEqual(frames[size:], expected_picture(swapped))
        delays = run("identify", "-format", "%T\n", target).split()
        self.assertEqual(delays, ["32", "32"])

    def test_ctrl_c_puts_the_colour_picture_on_the_clipboard(self):
        screen, highlight = self.load_screen("picture.scr", noise(84))
        self.inkswap.key("ctrl+c")
        copied = os.path.join(self.folder, "clipboard.rgb")
        result = subprocess.run(["wine", self.inkswap.probe, "clipboard", copied], capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0, "a bitmap is on the clipboard")
        self.assertEqual(result.stdout.decode().split(), ["512", "384"])
        self.assertEqual(self.read(copied), b"".join(expected_rows(screen, 1, -1, False)),
                         "the colour picture at 2x, without the highlight")

    def test_arrow_keys_move_the_highlight_and_enter_corrects(self):
        screen, _ = self.load_screen("picture.scr", noise(85))
        self.hover(3, 2)
        self.inkswap.move_to_client(520, 200)  # the pointer rests off the pictures
        self.inkswap.key("Right")
        self.inkswap.key("Down")
        self.assertTrue(wait_for(lambda: self.inkswap.title() == "x:4 y:3 - picture.scr - Inkswap"),
                        self.inkswap.title())
        self.assertShows(screen, 3 * 32 + 4)
        self.inkswap.key("Return")
        correct_cell(screen, 4, 3)
        self.assertShows(screen, 3 * 32 + 4)
        self.assertTrue(wait_for(lambda: self.inkswap.status().startswith("picture.scr * | x:4 y:3")))


def main():
    return run_tests_with_probe(__doc__, __file__)


if __name__ == "__main__":
    sys.exit(main())
