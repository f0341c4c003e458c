/*
 * Builds deterministic 48K and 128K memories and writes them as SNA, Z80 and SZX snapshots, byte
 * by byte. Memory48 and Memory128 fill each 16 KiB page through FillPage and MixedFill, seeding
 * each page from PageSeed, and then copy the screens over the start of the screen pages. Z80Pages
 * and SzxPages cut a machine into pages, numbered the way each format numbers them. Z80PagedParts
 * and SzxParts turn those pages into a head and a list of pieces, which FileOf puts back together,
 * so a test can change one piece first. Every header takes its registers from the one constant set
 * Cpu.
 */
#include "snapshot_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace fixtures {

namespace {

constexpr std::uint8_t Ed = 0xED;
// This is the longest run that one ED ED count byte code can hold, since the count is one byte.
// Z80RunCoded splits longer runs into several codes.
constexpr std::size_t MaxRun = 255;

// Registers as a program running from RAM under the 48K ROM might hold
// them: SP in RAM, IY at the system variables, interrupts on in mode 1.
struct Registers {
    std::uint16_t AF, BC, DE, HL, AltAF, AltBC, AltDE, AltHL, IX, IY, SP, PC;
    std::uint8_t I, R, Border;
};
// The one register set written into every header, so each format holds the same values. Z80
// version 1 puts PC in the main header, while later versions put it in the additional header.
constexpr Registers Cpu{.AF = 0x4481,
                        .BC = 0x1721,
                        .DE = 0x5CB9,
                        .HL = 0x2D2B,
                        .AltAF = 0x0044,
                        .AltBC = 0x174B,
                        .AltDE = 0x0006,
                        .AltHL = 0x10A8,
                        .IX = 0x03D4,
                        .IY = 0x5C3A,
                        .SP = 0xFF4A,
                        .PC = 0x8000,
                        .I = 0x3F,
                        .R = 0xA7,
                        .Border = 1};
constexpr std::uint8_t InterruptMode = 1;

void Put16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& bytes, std::uint32_t value) {
    Put16(bytes, static_cast<std::uint16_t>(value));
    Put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

void Append(Bytes& bytes, const std::uint8_t* data, std::size_t count) {
    bytes.insert(bytes.end(), data, data + count);
}

// Writes the mixture of Memory48 and Memory128 into a range, from a seed.
class MixedFill {
public:
    // A zero seed is replaced by 1, because xorshift started from zero yields zero forever.
    MixedFill(std::uint8_t* begin, std::uint8_t* end, std::uint32_t seed)
        : at_(begin), end_(end), state_(seed != 0 ? seed : 1) {}

    void Fill() {
        // Each kind once first, so that every range holds them all.
        Put(NotEd(), MaxRun + 45);
        Put(0x01);
        Put(Ed, 2);
        Put(0x02);
        Put(Ed);
        Put(0x00, 6);
        Put(0x03);
        Put(0x04, 4);
        Put(0x05);
        // Put stops at end_, so the last segment is cut where the range ends and the loop stops
        // exactly there.
        while (at_ != end_) {
            PutSegment(Next() % 6);
        }
    }

private:
    std::uint32_t Next() {
        state_ ^= state_ << 13; // xorshift32, as the screens' noise
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    // Maps 0xED to 0xEC, so bytes from it never form or lengthen a run of EDs.
    std::uint8_t NotEd() {
        const auto byte = static_cast<std::uint8_t>(Next() >> 24);
        return byte == Ed ? 0xEC : byte;
    }

    void Put(std::uint8_t byte, std::size_t count = 1) {
        for (; count > 0 && at_ != end_; --count) {
            *at_++ = byte;
        }
    }

    void PutSegment(std::uint32_t kind) {
        switch (kind) {
        case 0:
            // Noise of 16 to 255 bytes taken from the generator's top byte, so it may hold EDs in
            // any pattern.
            for (std::uint32_t n = 16 + Next() % 240; n > 0; --n) {
                Put(static_cast<std::uint8_t>(Next() >> 24));
            }
            break;
        case 1:
            // A run of 5 to 404 equal bytes, which is always coded and is split into two codes
            // when longer than 255.
            Put(NotEd(), 5 + Next() % 400);
            break;
        case 2:
            // Writes 2 to 301 EDs, then a non-ED byte that ends the run.
            Put(Ed, 2 + Next() % 300);
            Put(NotEd());
            break;
        case 3: // the byte after a single ED is written as is, the rest coded
            Put(NotEd());
            Put(Ed);
            Put(NotEd(), 6 + Next() % 40);
            break;
        case 4:
            // Four equal bytes, one fewer than a coded run needs.
            Put(NotEd(), 4);
            break;
        default:
            Put(NotEd());
            Put(Ed);
            Put(NotEd());
            break;
        }
    }

    std::uint8_t* at_;
    std::uint8_t* end_;
    std::uint32_t state_;
};

// Fills 16 KiB after its first `from` bytes; it ends with a single 0xED,
// whose next byte is in the following page.
void FillPage(std::uint8_t* page, std::size_t from, std::uint32_t seed) {
    // Stopping two bytes short leaves room for 0x06, which keeps the final ED single. In Memory48
    // the next slot's first byte follows that ED, so Z80 version 1 coding copies that byte raw
    // across the page boundary. A page coded on its own simply ends on the ED.
    MixedFill(page + from, page + BankBytes - 2, seed).Fill();
    page[BankBytes - 2] = 0x06;
    page[BankBytes - 1] = Ed;
}

std::uint32_t PageSeed(std::uint32_t seed, std::uint32_t page) {
    // 0x85EBCA6B is odd, so multiplying by it is a bijection modulo 2^32. For one seed, distinct
    // pages therefore get distinct seeds.
    return seed * 0x9E3779B1u + (page + 1) * 0x85EBCA6Bu;
}

// The SNA header: I, HL', DE', BC', AF', HL, DE, BC, IY, IX, IFF2 in bit
// 2, R, AF, SP, the interrupt mode, the border.
Bytes SnaHeader() {
    // Writes I, then nine pairs, then two bytes, AF, SP and two more bytes: 1 + 18 + 2 + 2 + 2 + 2
    // = 27 bytes.
    Bytes header{Cpu.I};
    for (std::uint16_t pair :
         {Cpu.AltHL, Cpu.AltDE, Cpu.AltBC, Cpu.AltAF, Cpu.HL, Cpu.DE, Cpu.BC, Cpu.IY, Cpu.IX}) {
        Put16(header, pair);
    }
    header.insert(header.end(), {0x04, Cpu.R});
    Put16(header, Cpu.AF);
    Put16(header, Cpu.SP);
    header.insert(header.end(), {InterruptMode, Cpu.Border});
    return header;
}

// The 30-byte header of every Z80 file; version 1's holds PC and the
// compression flag, later versions' PC 0.
Bytes Z80MainHeader(std::uint16_t pc, bool compressed) {
    // A is written before F, here and for AF', whereas the other pairs go low byte first. The
    // fields total 30 bytes.
    Bytes header{static_cast<std::uint8_t>(Cpu.AF >> 8), static_cast<std::uint8_t>(Cpu.AF)};
    Put16(header, Cpu.BC);
    Put16(header, Cpu.HL);
    Put16(header, pc);
    Put16(header, Cpu.SP);
    header.push_back(Cpu.I);
    header.push_back(static_cast<std::uint8_t>(Cpu.R & 0x7F));
    // Byte 12 holds R's bit 7 in bit 0, the border in bits 1 to 3 and the compression flag in bit
    // 5. With R 0xA7, border 1 and compression on, it is 0x01 | 0x02 | 0x20 = 0x23, and byte 11
    // holds 0x27.
    header.push_back(
        static_cast<std::uint8_t>((Cpu.R >> 7) | (Cpu.Border << 1) | (compressed ? 0x20 : 0)));
    Put16(header, Cpu.DE);
    Put16(header, Cpu.AltBC);
    Put16(header, Cpu.AltDE);
    Put16(header, Cpu.AltHL);
    header.push_back(static_cast<std::uint8_t>(Cpu.AltAF >> 8));
    header.push_back(static_cast<std::uint8_t>(Cpu.AltAF));
    Put16(header, Cpu.IY);
    Put16(header, Cpu.IX);
    header.insert(header.end(), {1, 1, InterruptMode}); // IFF1, IFF2, mode
    return header;
}

bool Is128Mode(std::uint8_t mode, int version) {
    // Each version numbers its 128K mode differently, and all higher modes count as 128K too. For
    // example, mode 4 is 128K in version 2 (4 >= 3), but mode 3 is not 128K in version 3.
    return mode >= (version == 2 ? Z80Mode128Version2 : Z80Mode128Version3);
}

// The additional header of versions 2 and 3 after its length: PC, the
// hardware, the paging and sound state, and in version 3 the T-states,
// the ROM flags and the interfaces' state.
Bytes Z80AdditionalHeader(const Z80Header& header) {
    Bytes extra;
    Put16(extra, Cpu.PC);
    const bool has128 = Is128Mode(header.HardwareMode, header.Version);
    // Writes the mode, port 0x7FFD and a zero, then a byte that is 0x07 for 128K modes and 0x03
    // otherwise, then 0x0E. With the 16 sound registers this makes 23 bytes.
    extra.insert(extra.end(), {header.HardwareMode, header.Port7FFD, 0,
                               static_cast<std::uint8_t>(has128 ? 0x07 : 0x03), 0x0E});
    extra.resize(extra.size() + 16, 0); // the sound chip's registers
    // Version 3 adds 2 + 6 + 20 + 3 = 31 bytes, reaching 54, plus one more byte when Port1FFD is
    // set.
    if (header.Version >= 3) {
        Put16(extra, 0x1200); // T-states, low counter and high
        extra.insert(extra.end(), {2, 0, 0, 0, 0xFF, 0xFF});
        extra.resize(extra.size() + 20, 0); // joystick keys
        extra.insert(extra.end(), {0, 0, 0});
        if (header.Port1FFD) {
            extra.push_back(0);
        }
    }
    // The length counts only the bytes after it.
    Bytes length;
    Put16(length, static_cast<std::uint16_t>(extra.size()));
    return Joined({length, extra});
}

Bytes Z80Block(const MemoryPage& page) {
    const Bytes data = page.Compressed ? Z80RunCoded(page.Data.data(), page.Data.size())
                                       : Bytes(page.Data.begin(), page.Data.end());
    Bytes block;
    // A stored page is marked by the length 0xFFFF; a coded page's length is the size of its coded
    // bytes.
    Put16(block, page.Compressed ? static_cast<std::uint16_t>(data.size()) : 0xFFFF);
    block.push_back(page.Number);
    return Joined({block, data});
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes SzxCreator() {
    // The name is padded with zeros, or cut, to 32 bytes, then followed by version 1.0, giving 36
    // bytes of data.
    Bytes data = Text("Inkswap fixtures");
    data.resize(32, 0);
    Put16(data, 1); // major and minor version
    Put16(data, 0);
    return SzxChunk("CRTR", data);
}

// AF, BC, DE, HL and their alternates, IX, IY, SP, PC, I, R, IFF1, IFF2,
// IM, the frame's T-states, interrupt hold, flags, MEMPTR.
Bytes SzxRegisters() {
    Bytes data;
    for (std::uint16_t pair : {Cpu.AF, Cpu.BC, Cpu.DE, Cpu.HL, Cpu.AltAF, Cpu.AltBC, Cpu.AltDE,
                               Cpu.AltHL, Cpu.IX, Cpu.IY, Cpu.SP, Cpu.PC}) {
        Put16(data, pair);
    }
    data.insert(data.end(), {Cpu.I, Cpu.R, 1, 1, InterruptMode});
    // Adds the frame's T-states as 4 bytes, two zero bytes, then PC again as MEMPTR, for 37 bytes
    // in all.
    Put32(data, 0x1200);
    data.insert(data.end(), {0, 0});
    Put16(data, Cpu.PC);
    return SzxChunk("Z80R", data);
}

Bytes SzxSpectrumRegisters(std::uint8_t port) {
    return SzxChunk("SPCR", {Cpu.Border, port, 0, Cpu.Border, 0, 0, 0, 0});
}

Bytes SzxRamPage(const MemoryPage& page) {
    Bytes data;
    // The flags word is 1 when the page's bytes follow zlib-compressed.
    Put16(data, page.Compressed ? 1 : 0);
    data.push_back(page.Number);
    return SzxChunk("RAMP",
                    Joined({data, page.Compressed ? Zlib(page.Data.data(), page.Data.size())
                                                  : Bytes(page.Data.begin(), page.Data.end())}));
}

std::vector<MemoryPage> Pages128(const Machine128& machine, int firstNumber, bool compressed) {
    std::vector<MemoryPage> pages;
    for (int bank = 0; bank < 8; ++bank) {
        // Page numbers are the bank plus firstNumber, so Z80 numbers banks 0 to 7 as pages 3 to
        // 10.
        pages.push_back({static_cast<std::uint8_t>(bank + firstNumber),
                         machine.Banks[static_cast<std::size_t>(bank)], compressed});
    }
    return pages;
}

} // namespace

Machine48 Memory48(std::uint32_t seed, const Screen& screen) {
    Machine48 machine{};
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        FillPage(machine.Memory.data() + slot * BankBytes, slot == 0 ? ScreenBytes : 0,
                 PageSeed(seed, 8 + slot)); // not as a 128K bank of the same seed
    }
    std::copy(screen.begin(), screen.end(), machine.Memory.begin());
    return machine;
}

Machine128 Memory128(std::uint32_t seed, const Screen& bank5, const Screen& bank7,
                     std::uint8_t port) {
    Machine128 machine{{}, port};
    for (std::uint32_t bank = 0; bank < 8; ++bank) {
        FillPage(machine.Banks[bank].data(), bank == 5 || bank == 7 ? ScreenBytes : 0,
                 PageSeed(seed, bank));
    }
    std::copy(bank5.begin(), bank5.end(), machine.Banks[5].begin());
    std::copy(bank7.begin(), bank7.end(), machine.Banks[7].begin());
    return machine;
}

Bank MixedPage(std::uint32_t seed, std::uint32_t page) {
    Bank bank{};
    FillPage(bank.data(), 0, PageSeed(seed, page));
    return bank;
}

Bank Bank48(const Machine48& machine, int bank) {
    // Bank 5 takes the first slot and bank 2 the second; any other number, not only 0, takes the
    // third.
    const std::size_t slot = bank == 5 ? 0 : bank == 2 ? 1 : 2;
    Bank data{};
    std::copy_n(machine.Memory.begin() + static_cast<std::ptrdiff_t>(slot * BankBytes), BankBytes,
                data.begin());
    return data;
}

Bytes Sna48(const Machine48& machine) {
    Bytes file = SnaHeader();
    Append(file, machine.Memory.data(), machine.Memory.size());
    return file;
}

Bytes Sna128(const Machine128& machine) {
    const int paged = machine.Port7FFD & 7;
    Bytes file = SnaHeader();
    // With port 0x13 the paged bank is 3, so banks 5, 2 and 3 are written here and 0, 1, 4, 6 and
    // 7 below. When the paged bank is 5 or 2, that bank comes twice here and six banks follow.
    for (int bank : {5, 2, paged}) {
        Append(file, machine.Banks[static_cast<std::size_t>(bank)].data(), BankBytes);
    }
    Put16(file, Cpu.PC);
    file.insert(file.end(), {machine.Port7FFD, 0}); // TR-DOS not paged
    for (int bank = 0; bank < 8; ++bank) {
        if (bank != 5 && bank != 2 && bank != paged) {
            Append(file, machine.Banks[static_cast<std::size_t>(bank)].data(), BankBytes);
        }
    }
    return file;
}

Bytes Z80RunCoded(const std::uint8_t* data, std::size_t count) {
    Bytes coded;
    std::size_t at = 0;
    while (at < count) {
        const std::uint8_t byte = data[at];
        std::size_t run = 1;
        while (at + run < count && run < MaxRun && data[at + run] == byte) {
            ++run;
        }
        if (run >= 5 || (byte == Ed && run >= 2)) {
            coded.insert(coded.end(), {Ed, Ed, static_cast<std::uint8_t>(run), byte});
            at += run;
            continue;
        }
        // A lone ED is never followed by another ED, since two EDs would have been a run. A run
        // right after a lone ED therefore starts one byte later: ED 00 00 00 00 00 00 becomes ED
        // 00 ED ED 05 00.
        coded.push_back(byte);
        ++at;
        if (byte == Ed && at < count) { // never the start of a run
            coded.push_back(data[at++]);
        }
    }
    return coded;
}

Bytes Zlib(const std::uint8_t* data, std::size_t count) {
    // compressBound gives the most space compress2 may need. compress2 then lowers length to the
    // size it wrote, and the buffer is cut to that size.
    uLongf length = compressBound(static_cast<uLong>(count));
    Bytes compressed(length);
    if (compress2(compressed.data(), &length, data, static_cast<uLong>(count),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib cannot compress a page");
    }
    compressed.resize(length);
    return compressed;
}

Bytes Z80Version1(const Machine48& machine, bool compressed) {
    Bytes file = Z80MainHeader(Cpu.PC, compressed);
    if (!compressed) {
        Append(file, machine.Memory.data(), machine.Memory.size());
        return file;
    }
    // The whole 48 KiB is coded as one stream, so runs and each page's final ED carry across the
    // 16 KiB boundaries.
    return Joined(
        {file, Z80RunCoded(machine.Memory.data(), machine.Memory.size()), {0x00, Ed, Ed, 0x00}});
}

Bytes FileOf(const SnapshotParts& parts) {
    return Joined({parts.Head, Joined(parts.Pieces)});
}

std::vector<MemoryPage> Z80Pages(const Machine48& machine, bool compressed) {
    return {{4, Bank48(machine, 2), compressed},
            {5, Bank48(machine, 0), compressed},
            {8, Bank48(machine, 5), compressed}};
}

std::vector<MemoryPage> Z80Pages(const Machine128& machine, bool compressed) {
    return Pages128(machine, 3, compressed);
}

SnapshotParts Z80PagedParts(const Z80Header& header, const std::vector<MemoryPage>& pages) {
    // The main header gets PC 0 and a clear compression flag, because each block states its own
    // compression.
    SnapshotParts parts{Joined({Z80MainHeader(0, false), Z80AdditionalHeader(header)}), {}};
    for (const MemoryPage& page : pages) {
        parts.Pieces.push_back(Z80Block(page));
    }
    return parts;
}

Bytes Z80Paged(int version, const Machine48& machine, bool compressedPages) {
    return FileOf(
        Z80PagedParts({version, Z80Mode48, 0, false}, Z80Pages(machine, compressedPages)));
}

Bytes Z80Paged(int version, const Machine128& machine, bool compressedPages) {
    const std::uint8_t mode = version == 2 ? Z80Mode128Version2 : Z80Mode128Version3;
    return FileOf(Z80PagedParts({version, mode, machine.Port7FFD, false},
                                Z80Pages(machine, compressedPages)));
}

std::vector<MemoryPage> SzxPages(const Machine48& machine, bool compressed) {
    return {{5, Bank48(machine, 5), compressed},
            {2, Bank48(machine, 2), compressed},
            {0, Bank48(machine, 0), compressed}};
}

std::vector<MemoryPage> SzxPages(const Machine128& machine, bool compressed) {
    return Pages128(machine, 0, compressed);
}

Bytes SzxChunk(const std::string& id, const Bytes& data) {
    // The id is cut or space-padded to 4 bytes, so "AB" becomes "AB  ". The size counts the data
    // only.
    Bytes chunk = Text(id.substr(0, 4));
    chunk.resize(4, ' ');
    Put32(chunk, static_cast<std::uint32_t>(data.size()));
    return Joined({chunk, data});
}

SnapshotParts SzxParts(const SzxHeader& header, const std::vector<MemoryPage>& pages) {
    Bytes head = Text("ZXST");
    head.insert(head.end(), {1, header.MinorVersion, header.MachineId, 0});
    // CRTR and Z80R always come first, SPCR only when the header has a port, then one RAMP chunk
    // per page.
    SnapshotParts parts{head, {SzxCreator(), SzxRegisters()}};
    if (header.Port7FFD) {
        parts.Pieces.push_back(SzxSpectrumRegisters(*header.Port7FFD));
    }
    for (const MemoryPage& page : pages) {
        parts.Pieces.push_back(SzxRamPage(page));
    }
    return parts;
}

Bytes Szx(const Machine48& machine, bool compressedPages) {
    // 48K files still get an SPCR chunk, with port 0x7FFD written as 0.
    return FileOf(SzxParts({SzxMachine48, 4, 0}, SzxPages(machine, compressedPages)));
}

Bytes Szx(const Machine128& machine, bool compressedPages) {
    return FileOf(
        SzxParts({SzxMachine128, 4, machine.Port7FFD}, SzxPages(machine, compressedPages)));
}

} // namespace fixtures
