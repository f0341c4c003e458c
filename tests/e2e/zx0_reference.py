"""What a packed screen holds, read here from the formats' public
descriptions, independently of the program: a ZX0 stream (version 2,
forwards) unpacked, and the RCS order of a screen's bitmap undone. The
command-line tests and the end-to-end tests check the streams the program
writes with these."""


def unpack_zx0(stream):
    """A ZX0 stream (version 2, forwards) unpacked, written here from the
    format's description: bits are read from the top of a byte taken when
    needed; lengths are Elias gamma codes whose stop bit (1) comes before
    each data bit; a new offset's high part is such a code with its data
    bits inverted (256 ends the stream), then a byte of its low part negated
    whose lowest bit is the first bit of the copy's length."""
    out = bytearray()
    at = 0
    mask = value = 0
    reused = None  # the offset byte's lowest bit, read once as the next bit

    def byte():
        nonlocal at
        at += 1
        return stream[at - 1]

    def bit():
        nonlocal mask, value, reused
        if reused is not None:
            taken, reused = reused, None
            return taken
        mask >>= 1
        if mask == 0:
            mask, value = 128, byte()
        return 1 if value & mask else 0

    def gamma(inverted=0):
        number = 1
        while not bit():
            number = number << 1 | (bit() ^ inverted)
        return number

    def copy(offset, length):
        assert 0 < offset <= len(out), f"offset {offset} before the start at {len(out)}"
        for _ in range(length):
            out.append(out[-offset])

    last = 1
    state = "literals"
    while True:
        if state == "literals":
            for _ in range(gamma()):
                out.append(byte())
            state = "new" if bit() else "last"
        elif state == "last":
            copy(last, gamma())
            state = "new" if bit() else "literals"
        else:
            high = gamma(1)
            if high == 256:
                assert at == len(stream), "bytes after the end marker"
                return bytes(out)
            low = byte()
            last = high * 128 - (low >> 1)
            reused = low & 1
            copy(last, gamma() + 1)
            state = "new" if bit() else "literals"


def rcs_position(offset):
    """Where the bitmap byte at an offset of the Spectrum's layout goes in
    RCS order: a third's cells column by column, each cell's rows together."""
    third, line, row, column = offset // 2048, offset // 256 % 8, offset // 32 % 8, offset % 32
    return third * 2048 + column * 64 + row * 8 + line


def from_rcs(data):
    bitmap = len(data) - len(data) % 6144 if len(data) >= 6144 else 0
    out = bytearray(data)
    for offset in range(bitmap):
        out[offset] = data[rcs_position(offset)]
    return bytes(out)
