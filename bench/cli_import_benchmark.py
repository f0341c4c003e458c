"""The command-line tool's import against ImageMagick: 1,000 PNGs of
generated screens, written by the tool's own export (at scale 1 unless
told otherwise), made into screens in one call of inkswap-cli import,
against ImageMagick decoding the same PNGs to raw RGB one file at a time,
as a script would before converting the pixels itself. Prints the time of
the first over the time of the second (the goal is 0.1 or less: 10 times
faster).

    python3 bench/cli_import_benchmark.py <inkswap-cli> <make_screen> [--pictures N] [--scale N]

The screens are benchmark_screens.py's.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from benchmark_screens import generated_screens  # noqa: E402
from screen_reference import expected_picture  # noqa: E402

CONVERT = "/usr/bin/convert-im6.q16"  # ImageMagick's own binary, not a wrapper found first on the PATH


def make_screens(folder, count, make_screen):
    """The screens as .scr files, by name."""
    screens = {}
    os.mkdir(os.path.join(folder, "screens"))
    for i, screen in enumerate(generated_screens(folder, count, make_screen)):
        with open(os.path.join(folder, "screens", f"picture{i:04d}.scr"), "wb") as file:
            file.write(screen)
        screens[f"picture{i:04d}"] = screen
    return screens


def export_pictures(tool, folder, scale):
    """The screens exported by the tool as PNGs."""
    pictures = os.path.join(folder, "pictures")
    source = os.path.join(folder, "screens")
    os.mkdir(pictures)
    subprocess.run([tool, "export", "--scale", str(scale), "--output-dir", pictures] +
                   [os.path.join(source, name) for name in sorted(os.listdir(source))],
                   check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(pictures, name) for name in sorted(os.listdir(pictures))]


def time_tool(tool, pictures, folder, runs=3):
    """The fastest of a few runs of the one call, each into a fresh folder."""
    best = None
    for run in range(runs):
        out = os.path.join(folder, f"ours{run}")
        os.mkdir(out)
        start = time.perf_counter()
        subprocess.run([tool, "import", "--output-dir", out] + pictures, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        if run > 0:
            shutil.rmtree(out)
    return best, os.path.join(folder, "ours0")


def time_imagemagick(pictures):
    start = time.perf_counter()
    for picture in pictures:
        subprocess.run([CONVERT, picture, "rgb:" + picture + ".rgb"], check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("make_screen")
    parser.add_argument("--pictures", type=int, default=1000)
    parser.add_argument("--scale", type=int, default=1, choices=range(1, 9))
    options = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="inkswap-import-bench-")
    try:
        screens = make_screens(folder, options.pictures, options.make_screen)
        pictures = export_pictures(options.tool, folder, options.scale)
        ours, out = time_tool(options.tool, pictures, folder)
        theirs = time_imagemagick(pictures)
        # The screens made show the pictures: a sample against the screens exported.
        for picture in pictures[:: max(1, len(pictures) // 30)]:
            stem = os.path.basename(picture)[:-len(".png")]
            with open(os.path.join(out, stem + ".scr"), "rb") as file:
                if expected_picture(file.read()) != expected_picture(screens[stem]):
                    sys.exit(f"{picture} did not become a screen that shows it")
        print(f"import of {len(pictures)} PNGs at scale {options.scale} in one call: {ours:.2f} s; "
              f"ImageMagick decoding them one file at a time: {theirs:.2f} s")
        print(f"import / ImageMagick = {ours / theirs:.3f} (goal <= 0.1), {theirs / ours:.1f} times faster")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
