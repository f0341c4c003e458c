"""End-to-end tests of scripts/install, each in a home folder of its own and
with no desktop session in the environment, so that xdg-mime takes its
generic path (mimeapps.list, the desktop database, and the shared-mime-info
database read through File::MimeInfo's mimetype): the desktop entry, the
icons, the type and the default application that xdg-mime reports for each
kind of file Inkswap reads; the installed launcher opening a tape in
Inkswap; another application's type and default left to it; installing
twice; and --uninstall leaving each home exactly as it was before. Each home
is tried on this machine as it is and with the Spectrum emulator's types in
a MIME database of their own, and what each kind of file must get is found
from the databases the home sees before the install.

    python3 tests/e2e/install_test.py <inkswap.exe> [<build-dir> [<window_probe.exe>]]
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tools"))

import inkswap_driver  # noqa: E402
from inkswap_driver import noise, run_tests_with_probe, shown_windows, wait_for, SESSION_WINDOWS  # noqa: E402
from make_icon import icon_pixels, png_bytes  # noqa: E402
from snapshot_files import sna48, szx_128, z80_128  # noqa: E402
from tape_files import plus3dos_file, screen_block, screen_header, tap_file, tzx_file, tzx_standard  # noqa: E402

INSTALL = os.path.join(REPO, "scripts", "install")
DESKTOP_ID = "inkswap.desktop"

# A file of each kind Inkswap reads, and Inkswap's own type for it: the one
# it must get where no MIME database knows it.
KINDS = (
    ("title.scr", noise(1), "application/x-zx-spectrum-screen"),
    ("plus3.scr", plus3dos_file(noise(2)), "application/x-zx-spectrum-screen"),
    ("game.tap", tap_file([screen_header("loading"), screen_block(noise(3))]), "application/x-zx-spectrum-tap"),
    ("game.tzx", tzx_file([tzx_standard(screen_header("x")), tzx_standard(screen_block(noise(4)))]),
     "application/x-zx-spectrum-tzx"),
    ("game.sna", sna48(noise(5)), "application/x-zx-spectrum-sna"),
    ("game.z80", z80_128(noise(6), noise(7), 0x10), "application/x-zx-spectrum-z80"),
    ("game.szx", szx_128(noise(8), noise(9), 0x10), "application/x-zx-spectrum-szx"),
    # Known by their first bytes too, under a name that says nothing.
    ("tape-without-extension", tzx_file([tzx_standard(screen_block(noise(10)))]), "application/x-zx-spectrum-tzx"),
    ("snapshot-without-extension", szx_128(noise(11), noise(12), 0x10), "application/x-zx-spectrum-szx"),
)
# What xdg-mime says of a file that no MIME database knows.
UNKNOWN_TYPE = "application/octet-stream"

# The types that Debian's fuse-emulator-common defines for the extensions
# Inkswap reads, as its mime/packages/fuse.xml has them: names other than
# Inkswap's, more globs, magic for TZX and SZX, and nothing for *.scr.
EMULATOR_PACKAGE = """<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>
  <mime-type type="application/x-spectrum-sna">
    <comment>ZX Spectrum snapshot</comment>
    <icon name="application-x-spectrum"/>
    <glob pattern="*.sna"/>
    <glob pattern="*.snapshot"/>
  </mime-type>
  <mime-type type="application/x-spectrum-szx">
    <comment>ZX Spectrum snapshot</comment>
    <magic>
      <match type="string" offset="0" value="ZXST"/>
    </magic>
    <icon name="application-x-spectrum"/>
    <glob pattern="*.szx"/>
    <glob pattern="*.zx-state"/>
  </mime-type>
  <mime-type type="application/x-spectrum-tap">
    <comment>ZX Spectrum tape</comment>
    <icon name="application-x-spectrum"/>
    <glob pattern="*.tap"/>
  </mime-type>
  <mime-type type="application/x-spectrum-tzx">
    <comment>ZX Spectrum tape</comment>
    <magic>
      <match type="string" offset="0" value="ZXTape!\\x1a"/>
    </magic>
    <icon name="application-x-spectrum"/>
    <glob pattern="*.tzx"/>
  </mime-type>
  <mime-type type="application/x-spectrum-z80">
    <comment>ZX Spectrum snapshot</comment>
    <icon name="application-x-spectrum"/>
    <glob pattern="*.z80"/>
  </mime-type>
</mime-info>
"""

OTHER_TYPE = "application/x-other-tape"
OTHER_PACKAGE = f"""<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="{OTHER_TYPE}">
    <comment>Another program's tape</comment>
    <glob pattern="*.tzx"/>
  </mime-type>
</mime-info>
"""
NOTES_PACKAGE = """<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-notes">
    <comment>Notes</comment>
    <glob pattern="*.notes"/>
  </mime-type>
</mime-info>
"""
OTHER_ENTRY = f"""[Desktop Entry]
Type=Application
Name=Other
Exec=true %f
MimeType={OTHER_TYPE};
"""

# Variables by which xdg-mime would take a desktop's own path.
DESKTOP_VARIABLES = ("DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
                     "MATE_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS")


class Home:
    """A fresh home folder; every command runs with it as HOME, and with the
    data folders given before the system's."""

    def __init__(self, cleanups, data_dirs=()):
        self.path = tempfile.mkdtemp(prefix="inkswap-home-")
        self.data_dirs = list(data_dirs)
        cleanups(shutil.rmtree, self.path, ignore_errors=True)

    def environment(self):
        environment = {
            name: value for name, value in os.environ.items()
            if not name.startswith("XDG_") and name not in DESKTOP_VARIABLES
        }
        environment["HOME"] = self.path
        if self.data_dirs:
            environment["XDG_DATA_DIRS"] = ":".join(self.data_dirs + ["/usr/local/share", "/usr/share"])
        return environment

    def run(self, *command, cwd=None, check=True):
        result = subprocess.run(command, env=self.environment(), cwd=cwd, capture_output=True, text=True,
                                timeout=300)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} ended with {result.returncode}:\n"
                                 f"{result.stdout}{result.stderr}")
        return result

    def install(self, *arguments):
        return self.run(INSTALL, *arguments)

    def query(self, *what):
        return self.run("xdg-mime", "query", *what).stdout.strip()

    def file_types(self, paths):
        """What xdg-mime query filetype says of each file, asked of the
        command it runs without a desktop session, once for all of them."""
        types = self.run("mimetype", "--brief", "--dereference", *paths).stdout.splitlines()
        assert len(types) == len(paths), types
        return types

    def defaults(self, types):
        """xdg-mime's default application of each type, all asked at once:
        one at a time they would take seconds."""
        asked = [subprocess.Popen(["xdg-mime", "query", "default", mime_type], env=self.environment(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True)
                 for mime_type in types]
        try:
            replies = [process.communicate(timeout=60) for process in asked]
        finally:
            for process in asked:
                stop_group(process)
        for mime_type, process, (out, err) in zip(types, asked, replies):
            if process.returncode != 0:
                raise AssertionError(f"xdg-mime query default {mime_type} ended with {process.returncode}:\n"
                                     f"{out}{err}")
        return dict(zip(types, (out.strip() for out, _ in replies)))

    def file(self, relative, text):
        path = os.path.join(self.path, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)

    def join(self, *parts):
        return os.path.join(self.path, *parts)

    def tree(self):
        """Every file, folder and link under the home: kind, mode and
        contents by relative path."""
        entries = {}
        for folder, folders, files in os.walk(self.path):
            for name in folders + files:
                path = os.path.join(folder, name)
                info = os.lstat(path)
                if stat.S_ISLNK(info.st_mode):
                    entry = ("link", os.readlink(path))
                elif stat.S_ISDIR(info.st_mode):
                    entry = ("folder", stat.S_IMODE(info.st_mode))
                else:
                    with open(path, "rb") as file:
                        entry = ("file", stat.S_IMODE(info.st_mode), file.read())
                entries[os.path.relpath(path, self.path)] = entry
        return entries


def tree_changes(before, after):
    """What differs between two trees, one line a path."""
    changes = [f"added {path}" for path in sorted(after.keys() - before.keys())]
    changes += [f"removed {path}" for path in sorted(before.keys() - after.keys())]
    changes += [f"changed {path}" for path in sorted(before.keys() & after.keys()) if before[path] != after[path]]
    return changes


def desktop_entry(path):
    """The [Desktop Entry] group's keys and values."""
    values = {}
    with open(path, encoding="utf-8") as entry:
        lines = entry.read().splitlines()
    assert lines[0] == "[Desktop Entry]", lines[0]
    for line in lines[1:]:
        key, _, value = line.partition("=")
        values[key] = value
    return values


def default_lines(home):
    """{type: value} of the [Default Applications] lines in the home's
    mimeapps.list."""
    defaults, section = {}, None
    path = home.join(".config/mimeapps.list")
    if not os.path.exists(path):
        return defaults
    with open(path, encoding="utf-8") as lines:
        for line in lines.read().splitlines():
            if line.startswith("["):
                section = line
            elif section == "[Default Applications]" and "=" in line:
                key, _, value = line.partition("=")
                defaults[key.strip()] = value.strip()
    return defaults


def package_types(path):
    """{type: [glob, ...]} of a shared-mime-info package."""
    namespace = "{http://www.freedesktop.org/standards/shared-mime-info}"
    root = ElementTree.parse(path).getroot()
    return {
        element.get("type"): [glob.get("pattern") for glob in element.iter(namespace + "glob")]
        for element in root.iter(namespace + "mime-type")
    }


# Homes with other programs' files, which the install must leave as they are.


def home_where_another_application_owns_tzx(home):
    """A program of the user's own: its MIME type for *.tzx, its desktop
    entry, and a mimeapps.list that makes it the type's default."""
    home.file(".local/share/mime/packages/other.xml", OTHER_PACKAGE)
    home.run("update-mime-database", home.join(".local/share/mime"))
    home.file(".local/share/applications/other.desktop", OTHER_ENTRY)
    home.run("update-desktop-database", home.join(".local/share/applications"))
    home.file(".config/mimeapps.list", f"[Default Applications]\n{OTHER_TYPE}=other.desktop\n")


def lived_in_home(home):
    """A mimeapps.list without defaults, a MIME database of text types only
    and a folder of the user's own programs."""
    home.file(".config/mimeapps.list", "[Added Associations]\ntext/plain=other.desktop;\n\n")
    home.file(".local/share/mime/packages/notes.xml", NOTES_PACKAGE)
    home.run("update-mime-database", home.join(".local/share/mime"))
    home.file(".local/bin/tool", "#!/bin/sh\n")


class InstallTest(unittest.TestCase):
    """Each home goes through an install, a look at what it did, and an
    uninstall that must leave it as it was."""

    @classmethod
    def setUpClass(cls):
        cls.emulator = tempfile.mkdtemp(prefix="inkswap-emulator-")
        cls.addClassCleanup(shutil.rmtree, cls.emulator, ignore_errors=True)
        mime = os.path.join(cls.emulator, "mime")
        os.makedirs(os.path.join(mime, "packages"))
        with open(os.path.join(mime, "packages", "fuse.xml"), "w", encoding="utf-8") as package:
            package.write(EMULATOR_PACKAGE)
        subprocess.run(["update-mime-database", mime], check=True, capture_output=True)
        # The machines each home is tried on, by the data folders before the
        # system's: this one as it is, and with the emulator's types, as
        # where fuse-emulator-common is installed.
        cls.machines = (("as it is", []), ("with the emulator's types", [cls.emulator]))

    def setUp(self):
        self.files = tempfile.mkdtemp(prefix="inkswap-files-")
        self.addCleanup(shutil.rmtree, self.files, ignore_errors=True)

    def test_a_fresh_home(self):
        for machine, data_dirs in self.machines:
            with self.subTest(machine=machine):
                home = Home(self.addCleanup, data_dirs)
                kinds, defaults = self.expected_kinds(home), default_lines(home)
                home.install()
                with self.subTest("the desktop entry"):
                    self.check_entry(home, {mime_type for _, mime_type, _ in kinds.values()} - {UNKNOWN_TYPE})
                with self.subTest("the icons"):
                    self.check_icons(home)
                self.check_kinds(home, kinds, defaults)
                if not data_dirs:  # the MIME types are nothing to the launcher
                    with self.subTest("the launcher"):
                        self.check_launcher(home)
                with self.subTest("installing again"):
                    installed = home.tree()
                    home.install()
                    self.assertEqual(tree_changes(installed, home.tree()), [])
                self.check_uninstall(home, {})
                again = home.install("--uninstall")
                self.assertIn("Inkswap is not installed", again.stdout)

    def test_a_home_where_another_application_owns_tzx(self):
        for machine, data_dirs in self.machines:
            with self.subTest(machine=machine):
                home = Home(self.addCleanup, data_dirs)
                home_where_another_application_owns_tzx(home)
                before = home.tree()
                kinds, defaults = self.expected_kinds(home), default_lines(home)
                output = home.install().stdout
                self.assertEqual(home.query("default", OTHER_TYPE), "other.desktop")
                own = package_types(home.join(".local/share/mime/packages/inkswap.xml"))
                self.assertNotIn("application/x-zx-spectrum-tzx", own)
                self.assertNotIn("*.tzx", [glob for globs in own.values() for glob in globs])
                offered = desktop_entry(home.join(".local/share/applications", DESKTOP_ID))["MimeType"].split(";")
                self.assertIn(OTHER_TYPE, offered)
                # With the emulator's types, its *.tzx weighs as much as the
                # other type's, and TZX files get the emulator's type: Inkswap
                # must be offered for that one too.
                self.check_kinds(home, kinds, defaults)
                self.assertIn(f"{OTHER_TYPE} stays with other.desktop", output)
                self.check_uninstall(home, before)

    def test_a_lived_in_home(self):
        for machine, data_dirs in self.machines:
            with self.subTest(machine=machine):
                home = Home(self.addCleanup, data_dirs)
                lived_in_home(home)
                before = home.tree()
                kinds, defaults = self.expected_kinds(home), default_lines(home)
                home.install()
                self.check_kinds(home, kinds, defaults)
                self.check_uninstall(home, before)

    def test_help_prints_the_usage_and_a_wrong_option_is_refused(self):
        home = Home(self.addCleanup)
        self.assertIn("scripts/install --uninstall", home.install("--help").stdout)
        refused = home.run(INSTALL, "--remove", check=False)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("usage:", refused.stderr)
        self.assertEqual(home.tree(), {})

    def write(self, name, data):
        path = os.path.join(self.files, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
        return path

    def expected_kinds(self, home):
        """Writes a file of each kind and asks, before the install, what the
        home's MIME databases make of it: the type it must keep, or Inkswap's
        own where they know nothing of it, and that type's default
        application then. Inkswap defines a type of its own only for an
        extension that no database knows: a file known by its first bytes
        alone gets it only then. {name: (path, type, default)}"""
        paths = [self.write(name, data) for name, data, _ in KINDS]
        found = home.file_types(paths)
        defined = {own_type for (name, _, own_type), mime_type in zip(KINDS, found)
                   if os.path.splitext(name)[1] and mime_type == UNKNOWN_TYPE}
        types = [own_type if mime_type == UNKNOWN_TYPE and own_type in defined else mime_type
                 for (_, _, own_type), mime_type in zip(KINDS, found)]
        distinct = sorted(set(types) - {UNKNOWN_TYPE})
        defaults = home.defaults(distinct)
        return {name: (path, mime_type, defaults.get(mime_type))
                for (name, _, _), path, mime_type in zip(KINDS, paths, types)}

    def check_kinds(self, home, kinds, defaults):
        """Each file has the type expected and Inkswap is offered for it, and
        is its default where it had none; another default stays, with the
        line that chose it. Inkswap's own package holds its types for just
        the extensions that no database knew."""
        offered = desktop_entry(home.join(".local/share/applications", DESKTOP_ID))["MimeType"].split(";")
        lines = default_lines(home)
        found = home.file_types([path for path, _, _ in kinds.values()])
        now = home.defaults(sorted({mime_type for _, mime_type, default in kinds.values() if default == ""}))
        for (name, (_, mime_type, default)), file_type in zip(kinds.items(), found):
            with self.subTest("type and default", name=name):
                self.assertEqual(file_type, mime_type)
                if mime_type == UNKNOWN_TYPE:
                    continue  # a file that nothing knows: nothing to offer Inkswap for
                self.assertIn(mime_type, offered)
                if default:
                    self.assertEqual(lines.get(mime_type), defaults.get(mime_type))
                else:
                    self.assertEqual(now[mime_type], DESKTOP_ID)
        with self.subTest("Inkswap's own types"):
            own = {}
            for name, _, own_type in KINDS:
                extension = os.path.splitext(name)[1]
                if extension and kinds[name][1] == own_type:
                    own.setdefault(own_type, set()).add("*" + extension)
            package = home.join(".local/share/mime/packages/inkswap.xml")
            found = package_types(package) if os.path.exists(package) else {}
            self.assertEqual({mime_type: set(globs) for mime_type, globs in found.items()}, own)

    def check_entry(self, home, types):
        path = home.join(".local/share/applications", DESKTOP_ID)
        validation = home.run("desktop-file-validate", path, check=False)
        self.assertEqual((validation.returncode, validation.stdout), (0, ""), validation.stdout)
        entry = desktop_entry(path)
        self.assertEqual(entry["Exec"], home.join(".local/bin/inkswap") + " %F")
        self.assertEqual((entry["Type"], entry["Name"], entry["Icon"], entry["Terminal"]),
                         ("Application", "Inkswap", "inkswap", "false"))
        self.assertEqual(sorted(entry["MimeType"].rstrip(";").split(";")), sorted(types))

    def check_icons(self, home):
        for size in (16, 32, 48, 256):
            with open(home.join(f".local/share/icons/hicolor/{size}x{size}/apps/inkswap.png"), "rb") as icon:
                self.assertEqual(icon.read(), png_bytes(icon_pixels(size)), f"{size} pixels")

    def check_launcher(self, home):
        """The installed launcher, started in a folder with a space in its
        name on a tape named there, shows the tape; Ctrl+Q ends Inkswap and
        the launcher with it. The home is left as it was."""
        self.write("my tapes/game.tap", KINDS[2][1])
        before = home.tree()
        environment = home.environment()
        environment["INKSWAP_WINEPREFIX"] = os.environ["WINEPREFIX"]
        # A group of its own, so that whatever the launcher leaves running
        # can be stopped by its id.
        launcher = subprocess.Popen([home.join(".local/bin/inkswap"), "game.tap"],
                                    cwd=os.path.join(self.files, "my tapes"), env=environment,
                                    start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_group, launcher)
        expected = 'game.tap: screen 1 of 1 "loading"'

        def status():
            # The packed size joins the line when it is found: not this test's.
            line = probe("status")
            return line if line is None else inkswap_driver.PACKED_SIZE_PART.sub("", line)

        wait_for(lambda: launcher.poll() is not None or status() == expected, timeout=30)
        self.assertEqual(status(), expected, f"the launcher ended with {launcher.poll()}")
        # Without a window manager the keys go where the pointer is.
        x, y = map(int, probe("client").split())
        subprocess.run(["xdotool", "mousemove", str(x + 520), str(y + 200)], check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
        self.assertEqual(launcher.wait(timeout=15), 0)
        self.assertEqual([name for _, name in shown_windows() if name not in SESSION_WINDOWS], [])
        self.assertEqual(tree_changes(before, home.tree()), [])

    def check_uninstall(self, home, before):
        output = home.install("--uninstall").stdout
        self.assertIn("scripts/install: removed", output)
        self.assertEqual(tree_changes(before, home.tree()), [])


def probe(what):
    """What the window probe says of Inkswap's window, or None without one."""
    result = subprocess.run(["wine", inkswap_driver.PROBE, *what.split()], capture_output=True, timeout=30)
    return result.stdout.decode("utf-8") if result.returncode == 0 else None


def stop_group(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGKILL)
    process.wait()


def main():
    return run_tests_with_probe(__doc__, __file__)


if __name__ == "__main__":
    sys.exit(main())
