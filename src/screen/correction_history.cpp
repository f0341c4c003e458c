/*
 * Keeps steps of screen changes as 16-bit words in a ring addressed by entry numbers that only
 * grow, with Oldest, Done and End bounding what can be undone and redone. An entry is either a
 * plain cell, undone by correcting it again, or a cell flagged XorCell and followed by five words
 * of its nine bytes' XOR. Both kinds are their own inverse, so undo and redo replay a step the
 * same way through ApplyEntries. A step's last word carries StepEnd, the only mark by which a
 * step's bounds are found.
 */
#include "screen/correction_history.h"

#include "screen/screen_image.h"

namespace inkswap {

namespace {

constexpr std::uint16_t StepEnd = 0x8000;
constexpr std::uint16_t CellBits = 0x3FF;
// A cell whose nine bytes change by the XOR that follows it, 15 bits in
// each of the next DeltaWords entries (bit 15 stays free for StepEnd).
constexpr std::uint16_t XorCell = 0x4000;
// Five words hold 75 bits, room for the 72 of nine bytes.
constexpr std::int32_t DeltaWords = 5;
constexpr std::int32_t DeltaBits = 15;
constexpr std::int32_t CellByteCount = 9; // eight pixel lines and the attribute

// A word is overwritten when the entry a capacity later is written; MakeRoom first drops the steps
// that hold it.
std::uint16_t& At(CorrectionHistory& history, std::uint64_t entry) {
    return history.Cells[entry % HistoryCapacity];
}

bool EndsStep(CorrectionHistory& history, std::uint64_t entry) {
    return (At(history, entry) & StepEnd) != 0;
}

// Forgets the oldest step.
void DropOldestStep(CorrectionHistory& history) {
    // Oldest always starts a step, so stopping just past the first StepEnd word drops exactly one.
    while (history.Oldest < history.Done) {
        if (EndsStep(history, history.Oldest++)) {
            return;
        }
    }
}

// The offsets of a cell's nine bytes.
std::int32_t CellByteOffset(std::int32_t cell, std::int32_t i) {
    const std::int32_t x = cell % ScreenColumns;
    const std::int32_t y = cell / ScreenColumns;
    return i < 8 ? CellBitmapOffset(x, y) + i * PixelLineStride : CellAttributeOffset(x, y);
}

// XORs the cell's nine bytes with the delta kept in the words from entry on.
void ApplyDelta(CorrectionHistory& history, std::uint64_t entry, std::int32_t cell,
                std::uint8_t* screen) {
    std::uint64_t bits = 0;
    std::int32_t held = 0;
    for (std::int32_t i = 0; i < CellByteCount; ++i) {
        // A word is loaded whenever fewer than 8 bits are held: before bytes 0, 1, 3, 5 and 7,
        // exactly DeltaWords of them.
        if (held < 8) {
            bits |= std::uint64_t{static_cast<std::uint16_t>(At(history, entry++) & ~StepEnd)}
                    << held;
            held += DeltaBits;
        }
        screen[CellByteOffset(cell, i)] ^= static_cast<std::uint8_t>(bits & 0xFF);
        bits >>= 8;
        held -= 8;
    }
}

// Takes the entries [first, end) on the screen again: corrects their cells
// or applies their deltas, each its own inverse.
void ApplyEntries(CorrectionHistory& history, std::uint64_t first, std::uint64_t end,
                  void* screen) {
    for (std::uint64_t entry = first; entry < end; ++entry) {
        const std::uint16_t word = At(history, entry);
        const std::int32_t cell = word & CellBits;
        if ((word & XorCell) != 0) {
            ApplyDelta(history, entry + 1, cell, static_cast<std::uint8_t*>(screen));
            // With the loop's increment, this skips the five delta words.
            entry += DeltaWords;
            continue;
        }
        CorrectCell(screen, cell % ScreenColumns, cell / ScreenColumns);
    }
}

// Makes room for count more entries and forgets what could have been done
// again.
void MakeRoom(CorrectionHistory& history, std::uint64_t count) {
    // Setting End to Done forgets what could be redone; whole oldest steps then go until the new
    // entries fit.
    history.End = history.Done;
    while (history.End + count - history.Oldest > HistoryCapacity) {
        DropOldestStep(history);
    }
}

} // namespace

void ClearHistory(CorrectionHistory& history) {
    history.Oldest = 0;
    history.Done = 0;
    history.End = 0;
}

void RecordStep(CorrectionHistory& history, const std::uint16_t* cells, std::int32_t count) {
    if (count < 1 || count > CellCount) {
        return;
    }
    MakeRoom(history, static_cast<std::uint64_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // CellBits clears the flag bits, so a plain entry never reads as a delta or as a step's
        // end.
        At(history, history.End++) = cells[i] & CellBits;
    }
    At(history, history.End - 1) |= StepEnd;
    history.Done = history.End;
}

void RecordScreenStep(CorrectionHistory& history, const std::uint8_t* before,
                      const std::uint8_t* after) {
    std::uint16_t changed[CellCount];
    std::int32_t count = 0;
    for (std::int32_t cell = 0; cell < CellCount; ++cell) {
        for (std::int32_t i = 0; i < CellByteCount; ++i) {
            const std::int32_t at = CellByteOffset(cell, i);
            if (before[at] != after[at]) {
                changed[count++] = static_cast<std::uint16_t>(cell);
                break;
            }
        }
    }
    if (count == 0) {
        return;
    }
    MakeRoom(history, static_cast<std::uint64_t>(count) * (1 + DeltaWords));
    for (std::int32_t c = 0; c < count; ++c) {
        const std::int32_t cell = changed[c];
        At(history, history.End++) = static_cast<std::uint16_t>(cell | XorCell);
        // The nine bytes' XOR from the first, 15 bits a word.
        std::uint64_t bits = 0;
        std::int32_t held = 0;
        std::int32_t words = 0;
        // Words leave whenever 15 bits are held; after the ninth byte 12 bits remain and one more
        // word takes them, so every cell fills exactly DeltaWords words, the room asked of
        // MakeRoom.
        for (std::int32_t i = 0; i < CellByteCount || words < DeltaWords; ++i) {
            if (i < CellByteCount) {
                const std::int32_t at = CellByteOffset(cell, i);
                bits |= std::uint64_t{static_cast<std::uint8_t>(before[at] ^ after[at])} << held;
                held += 8;
            }
            while (held >= DeltaBits || (i >= CellByteCount && words < DeltaWords)) {
                // Bit 15 stays clear on delta words, as UndoStep's backward search needs.
                At(history, history.End++) = static_cast<std::uint16_t>(bits & 0x7FFF);
                bits >>= DeltaBits;
                held -= DeltaBits;
                ++words;
            }
        }
    }
    At(history, history.End - 1) |= StepEnd;
    history.Done = history.End;
}

bool CanUndo(const CorrectionHistory& history) {
    return history.Done > history.Oldest;
}

bool CanRedo(const CorrectionHistory& history) {
    return history.End > history.Done;
}

bool UndoStep(CorrectionHistory& history, void* screen) {
    if (!CanUndo(history)) {
        return false;
    }
    // Walks back to just after the previous step's StepEnd word, or to Oldest.
    std::uint64_t first = history.Done - 1;
    while (first > history.Oldest && !EndsStep(history, first - 1)) {
        --first;
    }
    ApplyEntries(history, first, history.Done, screen);
    history.Done = first;
    return true;
}

bool RedoStep(CorrectionHistory& history, void* screen) {
    if (!CanRedo(history)) {
        return false;
    }
    std::uint64_t end = history.Done;
    // The last recorded word always carries StepEnd, so this stops before End.
    while (!EndsStep(history, end)) {
        ++end;
    }
    ++end;
    ApplyEntries(history, history.Done, end, screen);
    history.Done = end;
    return true;
}

} // namespace inkswap
