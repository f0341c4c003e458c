"""The screens the command-line benchmarks work on: a third noise, a third
the generator's scene and a third its attribute sweep, each of those with
40 random cells corrected, so that no two are the same."""

import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from screen_reference import correct_cell  # noqa: E402


def generated_screens(folder, count, make_screen):
    """count screens of 6,912 bytes; folder holds the generator's files a moment."""
    bases = []
    for pattern in ("scene", "sweep"):
        path = os.path.join(folder, f"{pattern}.base")
        subprocess.run([make_screen, pattern, path], check=True)
        with open(path, "rb") as file:
            bases.append(file.read())
        os.remove(path)
    screens = []
    for i in range(count):
        generator = random.Random(i)
        if i % 3 == 0:
            screen = bytearray(generator.randrange(256) for _ in range(6912))
        else:
            screen = bytearray(bases[i % 3 - 1])
            for _ in range(40):
                correct_cell(screen, generator.randrange(32), generator.randrange(24))
        screens.append(bytes(screen))
    return screens
