"""ZIP archives, TR-DOS disk images and +3 disk images for the end-to-end
tests: archives by Python's zipfile or byte by byte where their headers
must lie, TR-DOS images from the disk's layout, +3 disks by libdsk's
dskform and cpmtools' cpmcp. Apart from the program and from the
generators the native tests use."""

import io
import os
import struct
import subprocess
import zipfile
import zlib

ZIP_TIME = (2026, 12, 1, 12, 0, 0)


def zip_archive(members):
    """An archive of (name, data) members, deflated, made by zipfile."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return buffer.getvalue()


def zip_members(archive):
    """{name: inflated data} of every member, read by zipfile."""
    with zipfile.ZipFile(io.BytesIO(archive)) as opened:
        return {info.filename: opened.read(info) for info in opened.infolist()}


def zip_record(archive, name):
    """A member's local header and its data as they lie in the archive."""
    with zipfile.ZipFile(io.BytesIO(archive)) as opened:
        info = opened.getinfo(name)
    at = info.header_offset
    name_length, extra_length = struct.unpack_from("<HH", archive, at + 26)
    return archive[at:at + 30 + name_length + extra_length + info.compress_size]


def zip_declaring(name, data, declared, crc):
    """An archive of one deflated member whose local header and central
    directory entry say it inflates to `declared` bytes of that CRC-32,
    whatever its deflate stream holds: a decompression bomb when the
    stream holds more."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    stream = compressor.compress(data) + compressor.flush()
    encoded = name.encode("ascii")
    time_field, date_field = 0x6000, 0x5D81  # 12:00, 2026-12-01
    fields = (8, time_field, date_field, crc, len(stream), declared, len(encoded))
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, *fields, 0) + encoded
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, *fields, 0, 0, 0, 0, 0, 0) + encoded
    directory_at = len(local) + len(stream)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), directory_at, 0)
    return local + stream + central + end


# A TR-DOS disk: 256-byte sectors, 16 to a track; track 0 holds the
# catalogue (sectors 0-7) and the disk information sector (sector 8).
TRDOS_SECTOR = 256
TRDOS_TRACK = 16 * TRDOS_SECTOR
TRDOS_INFO = 0x800
ONE_SIDE_40_TRACKS = 0x19


def trd_image(files, tracks=40):
    """A one-sided TR-DOS image of (name, type, start, data, deleted) files
    laid one after another from track 1; the image and where each file's
    data starts in it."""
    image = bytearray(tracks * TRDOS_TRACK)
    sector = 16  # track 1, sector 0, counted from the disk's start
    places = []
    for index, (name, kind, start, data, deleted) in enumerate(files):
        sectors = (len(data) + TRDOS_SECTOR - 1) // TRDOS_SECTOR
        entry = name.ljust(8).encode("ascii") + kind.encode("ascii")
        entry += struct.pack("<HHBBB", start, len(data), sectors, sector % 16, sector // 16)
        if deleted:
            entry = b"\x01" + entry[1:]
        image[index * 16:index * 16 + 16] = entry
        image[sector * TRDOS_SECTOR:sector * TRDOS_SECTOR + len(data)] = data
        places.append(sector * TRDOS_SECTOR)
        sector += sectors
    info = TRDOS_INFO
    image[info + 0xE1] = sector % 16
    image[info + 0xE2] = sector // 16
    image[info + 0xE3] = ONE_SIDE_40_TRACKS
    image[info + 0xE4] = len(files)
    struct.pack_into("<H", image, info + 0xE5, tracks * 16 - sector)
    image[info + 0xE7] = 0x10  # TR-DOS's identification
    image[info + 0xF4] = sum(1 for file in files if file[4])
    image[info + 0xF5:info + 0xFD] = b"GAMEDISK"
    return bytes(image), places


def run_cpm(tool, layout, disk, *arguments):
    """cpmtools' tool on a +3 disk (the PCW's 180 KiB format, libdsk's
    layout); its output."""
    return subprocess.run([tool, "-f", "pcw", "-T", layout, disk, *arguments],
                          check=True, capture_output=True).stdout


def plus3_disk(folder, name, files, layout="edsk"):
    """A +3 disk formatted by dskform with the (CP/M name, data) files
    copied on by cpmcp in order; its path."""
    disk = os.path.join(folder, name)
    subprocess.run(["dskform", "-type", layout, "-format", "pcw180", disk], check=True, capture_output=True)
    for index, (as_name, data) in enumerate(files):
        source = os.path.join(folder, f"file{index}")
        with open(source, "wb") as file:
            file.write(data)
        run_cpm("cpmcp", layout, disk, source, as_name)
        os.remove(source)
    return disk


def copy_off(folder, disk, as_name, layout="edsk"):
    """The file's bytes as cpmcp copies them off the disk."""
    out = os.path.join(folder, "copied")
    run_cpm("cpmcp", layout, disk, as_name, out)
    with open(out, "rb") as file:
        data = file.read()
    os.remove(out)
    return data


def with_file_replaced(image, old, new, sector=512):
    """The disk image with a file's bytes replaced sector by sector, each
    sector's worth of the old file found where it lies (its bytes must
    occur once in the image)."""
    result = bytearray(image)
    for at in range(0, len(old), sector):
        piece = old[at:at + sector]
        where = image.find(piece)
        if where < 0 or image.find(piece, where + 1) >= 0:
            raise ValueError(f"the file's bytes at {at} do not lie once in the image")
        result[where:where + len(piece)] = new[at:at + len(piece)]
    return bytes(result)
