#!/usr/bin/env python3
"""The ZIP archive module against archives and checks of programs nobody
here wrote. Info-ZIP's zip makes archives (stored, deflated, with data
descriptors when it writes to a pipe, ZIP64 fields with -fz and when it
reads standard input, comments, an archive inside an archive); the module
(through tools/zip_tool) lists the same members with the same data as
Python's zipfile. Then each member is replaced: Info-ZIP's unzip -t,
zipfile and libzip's zipcmp accept the result, the member holds the new
data, and every other member keeps its bytes, name, times, extra fields
and comment; replaced back, zipcmp -p finds the archive equal to the
original, metadata included.

    zip_conformance_test.py ZIP_TOOL
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

ZIP_TOOL = None


def pattern(size, seed):
    """Bytes with runs and noise, so that deflate has work of both kinds."""
    out = bytearray()
    value = seed
    while len(out) < size:
        value = (value * 1103515245 + 12345) & 0xFFFFFFFF
        out += bytes([seed & 0xFF]) * 5 + bytes([value >> 24, (value >> 16) & 0xFF])
    return bytes(out[:size])


def run(*command, stdin=None, cwd=None):
    return subprocess.run(command, input=stdin, cwd=cwd, capture_output=True, check=True).stdout


def local_extra(path, info):
    """The extra field of the member's local header, as the file holds it."""
    with open(path, "rb") as archive:
        archive.seek(info.header_offset)
        header = archive.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        archive.seek(info.header_offset + 30 + name_length)
        return archive.read(extra_length)


def has_zip64_extra(extra):
    at = 0
    while at + 4 <= len(extra):
        field, length = struct.unpack("<HH", extra[at : at + 4])
        if field == 1:
            return True
        at += 4 + length
    return False


def without_zip64(extra):
    """The extra fields but the ZIP64 one, which holds the member's sizes."""
    out = b""
    at = 0
    while at + 4 <= len(extra):
        field, length = struct.unpack("<HH", extra[at : at + 4])
        if field != 1:
            out += extra[at : at + 4 + length]
        at += 4 + length
    return out


def libzip_checks_fully(path):
    """Whether libzip's consistency check (zipcmp -p) takes the archive:
    it refuses Info-ZIP's streamed archives, whose local headers give the
    size but not the CRC before their data descriptors."""
    return subprocess.run(["zipcmp", "-q", "-p", path, path], capture_output=True).returncode == 0


def member_bytes(path, info):
    """A member's local header and data, as the file holds them."""
    with open(path, "rb") as archive:
        archive.seek(info.header_offset)
        header = archive.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        archive.seek(info.header_offset)
        return archive.read(30 + name_length + extra_length + info.compress_size)


class ZipConformance(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="zip_conformance.")
        files = {
            "loading.scr": pattern(6912, 1),
            "game.tap": pattern(20000, 2),
            "notes.txt": b"".join(b"line %d of the notes\n" % i for i in range(400)),
            "tiny.bin": pattern(300, 3),
        }
        for name, data in files.items():
            with open(os.path.join(cls.folder, name), "wb") as out:
                out.write(data)
        names = list(files)
        cls.archives = {}

        def make(label, *arguments, stdin=None, pipe=False):
            path = os.path.join(cls.folder, label + ".zip")
            if pipe:
                data = run("zip", "-q", *arguments, stdin=stdin, cwd=cls.folder)
                with open(path, "wb") as out:
                    out.write(data)
            else:
                run("zip", "-q", path, *arguments, stdin=stdin, cwd=cls.folder)
            cls.archives[label] = path
            return path

        make("stored", "-0", *names)
        make("deflated", "-9", *names)
        make("zip64", "-fz", *names)
        make("descriptors", "-", *names, pipe=True)
        make("stdin", stdin=files["game.tap"], pipe=True)
        # Member comments (one line each, asked on standard input) and the
        # archive's comment.
        commented = make("commented", "-c", *names, stdin=b"".join(b"about %s\n" % n.encode() for n in names))
        run("zip", "-q", "-z", commented, stdin=b"the archive's comment\n", cwd=cls.folder)
        inner = cls.archives["deflated"]
        shutil.copy(inner, os.path.join(cls.folder, "inner.zip"))
        make("nested", "inner.zip", "tiny.bin")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def listed(self, path):
        lines = run(ZIP_TOOL, "list", path).decode().splitlines()
        return [line.split("\t") for line in lines]

    def test_archives_have_the_layouts_meant(self):
        with zipfile.ZipFile(self.archives["descriptors"]) as archive:
            self.assertTrue(all(info.flag_bits & 8 for info in archive.infolist()))
        for label in ("zip64", "stdin"):
            path = self.archives[label]
            with zipfile.ZipFile(path) as archive:
                self.assertTrue(any(has_zip64_extra(local_extra(path, info)) for info in archive.infolist()), label)
        with zipfile.ZipFile(self.archives["commented"]) as archive:
            self.assertEqual(archive.comment, b"the archive's comment")
            self.assertEqual(archive.infolist()[0].comment, b"about loading.scr")
        for label in ("stored", "deflated", "zip64", "stdin", "commented", "nested"):
            self.assertTrue(libzip_checks_fully(self.archives[label]), label)
        with zipfile.ZipFile(self.archives["stored"]) as archive:
            self.assertTrue(all(info.compress_type == zipfile.ZIP_STORED for info in archive.infolist()))

    def test_members_read_as_zipfile_reads_them(self):
        for label, path in self.archives.items():
            with self.subTest(label), zipfile.ZipFile(path) as archive:
                infos = archive.infolist()
                listed = self.listed(path)
                self.assertEqual(len(listed), len(infos))
                for index, (info, row) in enumerate(zip(infos, listed)):
                    self.assertEqual(row, [str(index), info.filename, str(info.file_size), "%08x" % info.CRC, "readable"])
                    out = os.path.join(self.folder, "extracted")
                    run(ZIP_TOOL, "extract", path, str(index), out)
                    with open(out, "rb") as extracted:
                        self.assertEqual(extracted.read(), archive.read(info))

    def test_replaced_member_is_accepted_and_the_others_kept(self):
        for label, path in self.archives.items():
            with zipfile.ZipFile(path) as archive:
                count = len(archive.infolist())
            for index in range(count):
                for size in (6912, 40, 30000):
                    with self.subTest(label=label, member=index, size=size):
                        self.replace_and_check(path, index, pattern(size, 50 + index))

    def replace_and_check(self, original, index, data):
        work = os.path.join(self.folder, "work.zip")
        shutil.copy(original, work)
        new = os.path.join(self.folder, "new.bin")
        with open(new, "wb") as out:
            out.write(data)
        run(ZIP_TOOL, "replace", work, str(index), new)
        paranoid = ["-p"] if libzip_checks_fully(original) else []
        run("unzip", "-tqq", work)
        run("zipcmp", "-q", "-t", *paranoid, work, work)
        with zipfile.ZipFile(original) as before, zipfile.ZipFile(work) as after:
            self.assertIsNone(after.testzip())
            self.assertEqual(after.comment, before.comment)
            old_infos, new_infos = before.infolist(), after.infolist()
            self.assertEqual(len(new_infos), len(old_infos))
            for number, (old, info) in enumerate(zip(old_infos, new_infos)):
                for field in ("filename", "date_time", "comment", "compress_type", "flag_bits",
                              "external_attr", "create_system", "extract_version"):
                    self.assertEqual(getattr(info, field), getattr(old, field), field)
                if number == index:
                    self.assertEqual(without_zip64(info.extra), without_zip64(old.extra))
                    self.assertEqual(after.read(info), data)
                    self.assertEqual(info.CRC, zlib.crc32(data))
                else:
                    self.assertEqual(info.extra, old.extra)
                    self.assertEqual(after.read(info), before.read(old))
                    self.assertEqual(member_bytes(work, info), member_bytes(original, old))
        # Replaced back, the archive is the original's to libzip (metadata
        # and extra fields included, where libzip checks them).
        with zipfile.ZipFile(original) as before:
            with open(new, "wb") as out:
                out.write(before.read(before.infolist()[index]))
        run(ZIP_TOOL, "replace", work, str(index), new)
        run("zipcmp", "-q", "-t", *paranoid, original, work)


if __name__ == "__main__":
    ZIP_TOOL = sys.argv.pop(1)
    unittest.main()
