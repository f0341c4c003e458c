"""End-to-end tests of the screens inside archives and disks, as a user
works them: a game.tzx.zip dropped shows its tape's first screen pixel
for pixel with the member named in the status line, Page Down the second;
a click and Ctrl+S, and the archive passes unzip -t with only the tape's
screen and checksum changed and the readme beside it kept byte for byte.
A TR-DOS image and a +3 disk made by libdsk and cpmtools the same way,
the saved image changed only in the screen's bytes. Decompression bombs
refused with the box and their reason, nothing shown, nothing written.

    python3 tests/e2e/container_test.py <inkswap.exe> [<build-dir> [<window_probe.exe>]]
"""

import os
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from container_files import (  # noqa: E402
    copy_off,
    plus3_disk,
    trd_image,
    with_file_replaced,
    zip_archive,
    zip_declaring,
    zip_members,
    zip_record,
)
from inkswap_driver import UserTestCase, find_window, noise, run_tests_with_probe, wait_for  # noqa: E402
from screen_reference import SCREEN_BYTES, correct_cell  # noqa: E402
from tape_files import (  # noqa: E402
    data_block,
    plus3dos_file,
    screen_block,
    screen_header,
    tzx_file,
    tzx_standard,
)

NOT_A_PICTURE = "this is not ZX Spectrum picture!"
MEMBER = " \u203a "  # between an archive's name and its member's
LARGEST_MEMBER = 64 * 1024 * 1024
EMPTY = bytes(SCREEN_BYTES)  # the screen before any file is opened


def game_tzx(first, second):
    """The named screen, the game's code and a headerless screen."""
    blocks = (screen_header("loading"), screen_block(first), data_block(0xFF, noise(101, 400)), screen_block(second))
    return tzx_file([tzx_standard(block) for block in blocks])


def differences(expected, actual):
    """Where two files differ (the first few offsets), or their lengths."""
    if len(expected) != len(actual):
        return f"{len(actual):,} bytes instead of {len(expected):,}"
    return [at for at in range(len(expected)) if expected[at] != actual[at]][:8]


class ContainerTest(UserTestCase):
    def assertStatus(self, start):
        self.assertTrue(wait_for(lambda: self.inkswap.status().startswith(start)), self.inkswap.status())

    def box_lines(self, title):
        """The lines of the message box of that title, read while it shows;
        then the box is closed."""
        self.assertIsNotNone(find_window(title), f"an {title!r} box")
        text = wait_for(lambda: self.inkswap.read_probe(f"box {title}"))
        self.assertTrue(self.inkswap.dismiss_box(title))
        return text.splitlines()

    def show_both(self, path, first, second, labels):
        """Drops the file: its first screen and label, then with Page Down
        its second. The second screen as shown."""
        self.inkswap.drop([path])
        self.assertShows(first, self.hover(3, 2))
        self.assertStatus(labels[0] + " |")
        self.inkswap.key("Next")  # Page Down
        self.assertShows(second, self.hover(3, 2))
        self.assertStatus(labels[1] + " |")
        return bytearray(second)

    def saved(self, path, original):
        """Ctrl+S; the file's bytes once they changed."""
        self.inkswap.key("ctrl+s")
        self.assertTrue(wait_for(lambda: self.read(path) != original), "the file was saved")
        return self.read(path)

    def test_a_tape_in_a_zip_archive_is_corrected_and_saved_into_its_member(self):
        first, second = noise(102), noise(103)
        tape = game_tzx(first, second)
        readme = b"Game\r\nLoad with LOAD \"\"\r\n" * 40
        original = zip_archive((("game.tzx", tape), ("readme.txt", readme)))
        path = self.write("game.tzx.zip", original)
        label = "game.tzx.zip" + MEMBER + "game.tzx: screen"
        screen = self.show_both(path, first, second, (f'{label} 1 of 2 "loading"', f"{label} 2 of 2"))
        self.correct(screen, 10, 20)
        saved = self.saved(path, original)
        self.assertStatus(f"{label} 2 of 2 |")  # saved: no mark of a change
        tested = subprocess.run(["unzip", "-t", path], capture_output=True, text=True)
        self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)
        members = zip_members(saved)
        self.assertEqual(list(members), ["game.tzx", "readme.txt"])
        # The tape as it would have been made with the corrected screen: it
        # differs from the original only in that screen and its checksum.
        self.assertEqual(differences(game_tzx(first, bytes(screen)), members["game.tzx"]), [])
        self.assertEqual(zip_record(saved, "readme.txt"), zip_record(original, "readme.txt"))

    def test_a_trdos_image_and_a_plus3_disk_are_saved_in_place(self):
        first, second, deleted = noise(104), noise(105), noise(106)
        files = (
            ("boot", "B", 10, noise(107, 300), False),
            ("OLD", "C", 16384, deleted, True),
            ("LOADING", "C", 16384, first, False),
            ("code", "C", 32768, noise(108, 3000), False),
            ("TITLE", "C", 16384, second, False),
        )
        trd, places = trd_image(files)
        title_at = places[4]

        def trd_saved(screen):
            return trd[:title_at] + screen + trd[title_at + SCREEN_BYTES:]

        dsk = plus3_disk(self.folder, "game.dsk", (
            ("0:GAME.BIN", noise(109, 3000)),
            ("0:SCREEN.SCR", plus3dos_file(first)),
            ("0:TITLE.SCR", plus3dos_file(second)),
        ))
        dsk_original = self.read(dsk)

        def dsk_saved(screen):
            return with_file_replaced(dsk_original, plus3dos_file(second), plus3dos_file(screen))

        # (file, its bytes, the two screens' names, the file as saved)
        cases = (
            (self.write("game.trd", trd), trd, ("LOADING.C", "TITLE.C"), trd_saved),
            (dsk, dsk_original, ("SCREEN.SCR", "TITLE.SCR"), dsk_saved),
        )
        for path, original, names, expected in cases:
            name = os.path.basename(path)
            with self.subTest(name=name):
                labels = [f'{name}: screen {at + 1} of 2 "{names[at]}"' for at in (0, 1)]
                screen = self.show_both(path, first, second, labels)
                self.correct(screen, 31, 0)
                self.assertEqual(differences(expected(bytes(screen)), self.saved(path, original)), [])
        # cpmtools read the saved disk: the corrected file and the other as
        # it was.
        fixed = bytearray(second)
        correct_cell(fixed, 31, 0)
        self.assertEqual(copy_off(self.folder, dsk, "0:TITLE.SCR"), plus3dos_file(bytes(fixed)))
        self.assertEqual(copy_off(self.folder, dsk, "0:SCREEN.SCR"), plus3dos_file(first))

    def test_a_decompression_bomb_is_refused_and_nothing_is_shown_or_written(self):
        screen = noise(110)
        inflated = screen + bytes(1024 * 1024)
        zeros = bytes(LARGEST_MEMBER + 1)
        # (the archive's name, its bytes, the reason the box gives)
        cases = (
            # Declared as a screen, with the screen's CRC-32: only the
            # stream's length betrays it.
            ("screen.zip", zip_declaring("screen.scr", inflated, SCREEN_BYTES, zlib.crc32(screen)),
             "screen.scr inflates past its declared size"),
            ("game.zip", zip_declaring("game.tap", zeros, len(zeros), zlib.crc32(zeros)),
             "game.tap would inflate to more than 64 MiB"),
        )
        # No file yet: an empty screen, black, whose cell under the pointer
        # is highlighted, as it stays.
        self.assertShows(EMPTY, self.hover(3, 2))
        status = self.inkswap.status()
        self.assertTrue(status.startswith("No file |"), status)
        for name, archive, reason in cases:
            with self.subTest(name=name):
                path = self.write(name, archive)
                stamp = os.stat(path).st_mtime_ns - 3600 * 10**9
                os.utime(path, ns=(stamp, stamp))  # any write would show in its time
                self.inkswap.drop([path])
                self.assertEqual(self.box_lines("Error"), [NOT_A_PICTURE, f"Damaged: {reason}."])
                self.assertShows(EMPTY, self.hover(3, 2))
                self.assertEqual(self.inkswap.status(), status)
                self.assertEqual(self.read(path), archive)
                self.assertEqual(os.stat(path).st_mtime_ns, stamp)
        self.assertEqual(sorted(os.listdir(self.folder)), ["game.zip", "screen.zip"], "nothing written beside them")


def main():
    return run_tests_with_probe(__doc__, __file__)


if __name__ == "__main__":
    sys.exit(main())
