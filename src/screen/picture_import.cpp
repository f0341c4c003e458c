#include "screen/picture_import.h"

#include "screen/count_text.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

namespace inkswap {

namespace {

constexpr std::int32_t ToneCount = 16; // 0..15; 8, bright black, is never made
constexpr std::int32_t BrightTones = 8;
constexpr std::int32_t PaletteTolerance = 16;
constexpr std::int32_t NoTone = -1;

constexpr std::int32_t RedOf(std::uint32_t colour) {
    return static_cast<std::int32_t>(colour & 0xFF);
}
constexpr std::int32_t GreenOf(std::uint32_t colour) {
    return static_cast<std::int32_t>((colour >> 8) & 0xFF);
}
constexpr std::int32_t BlueOf(std::uint32_t colour) {
    return static_cast<std::int32_t>((colour >> 16) & 0xFF);
}

constexpr std::int32_t NumberOf(SpectrumTone tone) {
    return tone & 7;
}
constexpr bool IsBright(SpectrumTone tone) {
    return tone >= BrightTones;
}
constexpr SpectrumTone ToneOf(std::int32_t number, bool bright) {
    return number == 0 ? 0 : number + (bright ? BrightTones : 0);
}

rook::Colour PaletteColour(const TonePalette& palette, SpectrumTone tone) {
    const std::int32_t level = IsBright(tone) ? palette.Bright : palette.Normal;
    const std::int32_t number = NumberOf(tone);
    return rook::RGB(((number >> 1) & 1) * level, ((number >> 2) & 1) * level,
                     (number & 1) * level);
}

std::int32_t SquaredDistance(std::uint32_t a, std::uint32_t b) {
    const std::int32_t red = RedOf(a) - RedOf(b);
    const std::int32_t green = GreenOf(a) - GreenOf(b);
    const std::int32_t blue = BlueOf(a) - BlueOf(b);
    return red * red + green * green + blue * blue;
}

bool IsTone(std::int32_t tone) {
    return tone != BrightTones;
}

// The tone of the palette nearest to the colour; with a tolerance, only
// one within it in each of red, green and blue (NoTone when none is).
SpectrumTone NearestTone(const TonePalette& palette, std::uint32_t colour, std::int32_t tolerance) {
    SpectrumTone nearest = NoTone;
    std::int32_t best = 0;
    for (SpectrumTone tone = 0; tone < ToneCount; ++tone) {
        if (!IsTone(tone)) {
            continue;
        }
        const rook::Colour candidate = PaletteColour(palette, tone);
        if (tolerance >= 0 && (std::abs(RedOf(colour) - RedOf(candidate)) > tolerance ||
                               std::abs(GreenOf(colour) - GreenOf(candidate)) > tolerance ||
                               std::abs(BlueOf(colour) - BlueOf(candidate)) > tolerance)) {
            continue;
        }
        const std::int32_t distance = SquaredDistance(colour, candidate);
        if (nearest == NoTone || distance < best) {
            nearest = tone;
            best = distance;
        }
    }
    return nearest;
}

// How the picture's size reads: a scale and a border of whole Spectrum
// pixels.
struct Geometry {
    std::int32_t Scale;
    std::int32_t BorderWidth;
    std::int32_t BorderHeight;
};

// Every reading of the size, the largest scale first.
std::vector<Geometry> ReadingsOf(std::int32_t width, std::int32_t height) {
    std::vector<Geometry> readings;
    for (std::int32_t scale = 8; scale >= 1; --scale) {
        if (width % scale != 0 || height % scale != 0) {
            continue;
        }
        const std::int32_t across = width / scale - ScreenWidth;
        const std::int32_t down = height / scale - ScreenHeight;
        if (across < 0 || down < 0 || across % 2 != 0 || down % 2 != 0) {
            continue;
        }
        readings.push_back({scale, across / 2, down / 2});
    }
    return readings;
}

// Every scale x scale block of the frame is of one colour.
bool HasWholeBlocks(const PictureFrame& frame, std::int32_t scale) {
    if (scale == 1) {
        return true;
    }
    const std::size_t width = static_cast<std::size_t>(frame.Width);
    for (std::int32_t y = 0; y < frame.Height; y += scale) {
        const PicturePixel* top = frame.Pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::int32_t x = 0; x < frame.Width; ++x) {
            if (top[x] != top[x - x % scale]) {
                return false;
            }
        }
        // The block's other rows repeat its first.
        for (std::int32_t line = 1; line < scale; ++line) {
            if (std::memcmp(top + line * width, top, width * sizeof(PicturePixel)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Every pixel outside the Spectrum's picture is of the first pixel's
// colour.
bool HasPlainBorder(const PictureFrame& frame, const Geometry& geometry) {
    const std::int32_t left = geometry.BorderWidth * geometry.Scale;
    const std::int32_t top = geometry.BorderHeight * geometry.Scale;
    const std::int32_t right = left + ScreenWidth * geometry.Scale;
    const std::int32_t bottom = top + ScreenHeight * geometry.Scale;
    const PicturePixel border = frame.Pixels[0];
    for (std::int32_t y = 0; y < frame.Height; ++y) {
        const PicturePixel* row = frame.Pixels.data() + static_cast<std::size_t>(y) * frame.Width;
        const bool inside = y >= top && y < bottom;
        for (std::int32_t x = 0; x < frame.Width; ++x) {
            if (inside && x == left) {
                x = right - 1; // the picture itself
                continue;
            }
            if (row[x] != border) {
                return false;
            }
        }
    }
    return true;
}

std::string SizeText(std::int32_t width, std::int32_t height) {
    return WithThousands(static_cast<std::uint64_t>(width)) + " x " +
           WithThousands(static_cast<std::uint64_t>(height));
}

// The reading of the frame's size that its pixels fit, or why none does.
bool ChooseGeometry(const PictureFrame& frame, Geometry& chosen, std::string& reason) {
    const std::vector<Geometry> readings = ReadingsOf(frame.Width, frame.Height);
    const std::string size = "of " + SizeText(frame.Width, frame.Height) + " pixels";
    if (readings.empty()) {
        reason = size + ": 256 x 192, a whole multiple of it, or either with a border, expected";
        return false;
    }
    bool blocksFit = false;
    for (const Geometry& reading : readings) {
        if (!HasWholeBlocks(frame, reading.Scale)) {
            continue;
        }
        blocksFit = blocksFit || reading.Scale == readings.front().Scale;
        if (HasPlainBorder(frame, reading)) {
            chosen = reading;
            return true;
        }
    }
    const std::int32_t scale = readings.front().Scale;
    if (!blocksFit && scale > 1) {
        reason = size + " whose pixels are not whole " + std::to_string(scale) + " x " +
                 std::to_string(scale) + " blocks at the scale its size reads as";
    } else {
        reason = size + " whose border is not of one colour";
    }
    return false;
}

// The Spectrum picture's 256 x 192 colours (one a block) and the border's.
struct Sampled {
    std::vector<std::uint32_t> Pixels;
    std::uint32_t Border = 0;
    bool HasBorder = false;
};

Sampled Sample(const PictureFrame& frame, const Geometry& geometry) {
    Sampled sampled;
    sampled.Pixels.resize(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
    const std::int32_t left = geometry.BorderWidth * geometry.Scale;
    const std::int32_t top = geometry.BorderHeight * geometry.Scale;
    for (std::int32_t y = 0; y < ScreenHeight; ++y) {
        const PicturePixel* row =
            frame.Pixels.data() + static_cast<std::size_t>(top + y * geometry.Scale) * frame.Width;
        for (std::int32_t x = 0; x < ScreenWidth; ++x) {
            sampled.Pixels[static_cast<std::size_t>(y) * ScreenWidth + x] =
                row[left + x * geometry.Scale] & 0xFFFFFF;
        }
    }
    sampled.HasBorder = geometry.BorderWidth > 0 || geometry.BorderHeight > 0;
    sampled.Border = frame.Pixels[0] & 0xFFFFFF;
    return sampled;
}

// Colours (24 bits) to tones, by open addressing: a picture has a few
// colours, looked up once a pixel.
class ColourTable {
public:
    ColourTable() : Slots(64, Slot{Empty, NoTone}) {}

    // The colour's slot; a new one (with NoTone) when it was not there.
    SpectrumTone& operator[](std::uint32_t colour) {
        std::size_t at = SlotOf(colour);
        if (Slots[at].Colour == colour) {
            return Slots[at].Tone;
        }
        if ((Count + 1) * 2 > Slots.size()) {
            Grow();
            at = SlotOf(colour);
        }
        Slots[at] = {colour, NoTone};
        ++Count;
        Colours.push_back(colour);
        return Slots[at].Tone;
    }

    // Every colour met, in the order met.
    std::vector<std::uint32_t> Colours;

private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFFu; // no 24-bit colour

    struct Slot {
        std::uint32_t Colour;
        SpectrumTone Tone;
    };

    // Where the colour is, or the empty slot where it would go.
    std::size_t SlotOf(std::uint32_t colour) const {
        const std::size_t mask = Slots.size() - 1;
        // The product's high bits, which every bit of the colour reaches.
        std::size_t at = static_cast<std::size_t>((colour * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (Slots[at].Colour != colour && Slots[at].Colour != Empty) {
            at = (at + 1) & mask;
        }
        return at;
    }

    void Grow() {
        std::vector<Slot> old(Slots.size() * 2, Slot{Empty, NoTone});
        old.swap(Slots);
        for (const Slot& slot : old) {
            if (slot.Colour != Empty) {
                Slots[SlotOf(slot.Colour)] = slot;
            }
        }
    }

    std::vector<Slot> Slots;
    std::size_t Count = 0;
};

// Colours to tones: in the palette every colour of the picture lies close
// to, or in Inkswap's by the nearest colour.
class ToneMap {
public:
    // Takes the colours of the picture, each once (their tones NoTone).
    explicit ToneMap(ColourTable colours) : Tones(std::move(colours)) {
        // Palettes lie close together (0xC0 and 0xCD): of those that hold
        // every colour, the nearest.
        std::int64_t best = 0;
        for (const TonePalette& palette : PicturePalettes) {
            std::int64_t distance = 0;
            if (Holds(palette, distance) && (Matched == nullptr || distance < best)) {
                Matched = &palette;
                best = distance;
            }
        }
        for (const std::uint32_t colour : Tones.Colours) {
            Tones[colour] = Matched != nullptr ? NearestTone(*Matched, colour, PaletteTolerance)
                                               : NearestTone(PicturePalettes[0], colour, -1);
        }
    }

    SpectrumTone ToneOf(std::uint32_t colour) {
        SpectrumTone& tone = Tones[colour];
        if (tone == NoTone) {
            // A colour of the second frame that the first does not have.
            tone = Matched != nullptr ? NearestTone(*Matched, colour, PaletteTolerance) : NoTone;
            tone = tone != NoTone ? tone : NearestTone(PicturePalettes[0], colour, -1);
        }
        return tone;
    }

    const TonePalette* Matched = nullptr;

private:
    // Whether every colour lies within the tolerance of one of the
    // palette's; distance sums the squared distances to them.
    bool Holds(const TonePalette& palette, std::int64_t& distance) const {
        for (const std::uint32_t colour : Tones.Colours) {
            const SpectrumTone tone = NearestTone(palette, colour, PaletteTolerance);
            if (tone == NoTone) {
                return false;
            }
            distance += SquaredDistance(colour, PaletteColour(palette, tone));
        }
        return true;
    }

    ColourTable Tones;
};

// The colours the picture uses, each once. A cell's pixels are of two
// colours mostly: the last two met are not looked up again.
ColourTable DistinctColours(const Sampled& sampled) {
    ColourTable colours;
    std::uint32_t last = ~std::uint32_t{0};
    std::uint32_t before = last;
    for (const std::uint32_t colour : sampled.Pixels) {
        if (colour != last) {
            if (colour != before) {
                colours[colour];
            }
            before = last;
            last = colour;
        }
    }
    if (sampled.HasBorder) {
        colours[sampled.Border];
    }
    return colours;
}

// A cell's 64 tones, row by row.
using CellTones = std::array<SpectrumTone, CellPixelCount>;

CellTones TonesOfCell(const std::vector<SpectrumTone>& tones, std::int32_t x, std::int32_t y) {
    CellTones cell{};
    for (std::int32_t i = 0; i < CellPixelCount; ++i) {
        cell[static_cast<std::size_t>(i)] =
            tones[static_cast<std::size_t>(y * 8 + i / 8) * ScreenWidth + x * 8 + i % 8];
    }
    return cell;
}

// The two tones a cell is made of (First may equal Second: one colour).
struct TonePair {
    SpectrumTone First;
    SpectrumTone Second;
};

// Whether two tones can be one cell's ink and paper: of one brightness,
// black going with either.
bool OneBrightness(SpectrumTone a, SpectrumTone b) {
    return a == 0 || b == 0 || IsBright(a) == IsBright(b);
}

// Makes the cell of two tones of one brightness: the exact pair when it is
// one, else the pair that changes the fewest pixels (then the smallest sum
// of squared differences, then the lowest tones), every other pixel taking
// the nearer of the two. True when it changed the cell.
bool FitCell(CellTones& cell, TonePair& pair) {
    std::array<std::int32_t, ToneCount> counts{};
    for (const SpectrumTone tone : cell) {
        ++counts[static_cast<std::size_t>(tone)];
    }
    std::array<SpectrumTone, ToneCount> usedTones{};
    std::size_t usedCount = 0;
    for (SpectrumTone tone = 0; tone < ToneCount; ++tone) {
        if (counts[static_cast<std::size_t>(tone)] > 0) {
            usedTones[usedCount++] = tone;
        }
    }
    const std::span<const SpectrumTone> used(usedTones.data(), usedCount);
    if (used.size() == 1 || (used.size() == 2 && OneBrightness(used[0], used[1]))) {
        pair = {used[0], used.back()};
        return false;
    }
    std::int32_t fewest = CellPixelCount + 1;
    std::int64_t smallest = 0;
    // Pairs come in the order of their colour numbers, normal before
    // bright: the first of equals stays.
    for (std::int32_t a = 0; a < 8; ++a) {
        for (std::int32_t b = a + 1; b < 8; ++b) {
            for (const bool bright : {false, true}) {
                const SpectrumTone first = ToneOf(a, bright);
                const SpectrumTone second = ToneOf(b, bright);
                std::int32_t changed = 0;
                std::int64_t cost = 0;
                for (const SpectrumTone tone : used) {
                    if (tone == first || tone == second) {
                        continue;
                    }
                    const std::int32_t count = counts[static_cast<std::size_t>(tone)];
                    changed += count;
                    cost += std::int64_t{count} *
                            std::min(SquaredDistance(ToneColour(tone), ToneColour(first)),
                                     SquaredDistance(ToneColour(tone), ToneColour(second)));
                }
                if (changed < fewest || (changed == fewest && cost < smallest)) {
                    fewest = changed;
                    smallest = cost;
                    pair = {first, second};
                }
            }
        }
    }
    for (SpectrumTone& tone : cell) {
        if (tone == pair.First || tone == pair.Second) {
            continue;
        }
        const bool first = SquaredDistance(ToneColour(tone), ToneColour(pair.First)) <=
                           SquaredDistance(ToneColour(tone), ToneColour(pair.Second));
        tone = first ? pair.First : pair.Second;
    }
    return true;
}

double Luminance(SpectrumTone tone) {
    const rook::Colour colour = ToneColour(tone);
    return 0.299 * RedOf(colour) + 0.587 * GreenOf(colour) + 0.114 * BlueOf(colour);
}

// The one cell's bytes: eight bitmap bytes (one a pixel row) and its
// attribute.
struct CellBytes {
    std::array<std::uint8_t, 8> Rows{};
    std::uint8_t Attribute = 0;
};

CellBytes ReadCell(const std::uint8_t* screen, std::int32_t x, std::int32_t y) {
    CellBytes cell;
    for (std::int32_t i = 0; i < 8; ++i) {
        cell.Rows[static_cast<std::size_t>(i)] =
            screen[CellBitmapOffset(x, y) + i * PixelLineStride];
    }
    cell.Attribute = screen[CellAttributeOffset(x, y)];
    return cell;
}

void WriteCell(std::uint8_t* screen, std::int32_t x, std::int32_t y, const CellBytes& cell) {
    for (std::int32_t i = 0; i < 8; ++i) {
        screen[CellBitmapOffset(x, y) + i * PixelLineStride] =
            cell.Rows[static_cast<std::size_t>(i)];
    }
    screen[CellAttributeOffset(x, y)] = cell.Attribute;
}

// The tones the cell shows in the phase.
CellTones LookOf(const CellBytes& cell, FlashPhase phase) {
    const std::int32_t attribute = FlashedAttribute(cell.Attribute, phase);
    const bool bright = (attribute & AttributeBright) != 0;
    CellTones look{};
    for (std::int32_t i = 0; i < CellPixelCount; ++i) {
        const bool ink = (cell.Rows[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1;
        look[static_cast<std::size_t>(i)] =
            ToneOf(ink ? InkOf(attribute) : PaperOf(attribute), bright);
    }
    return look;
}

// What the picture says of one cell: its tones in the first frame, the
// pair they are made of, and what the second frame shows of it.
struct CellPicture {
    CellTones Tones{};
    TonePair Pair{};
    const CellTones* Second = nullptr; // null: the picture has one frame
    bool Flashes = false;              // the second frame shows the pair swapped
};

// Reads the second frame's cell: the pair swapped (FLASH; a cell of one
// colour learns its other colour so), or not.
void CompareSecondFrame(CellPicture& cell) {
    const CellTones& second = *cell.Second;
    if (cell.Pair.First != cell.Pair.Second) {
        cell.Flashes = true;
        for (std::size_t i = 0; i < second.size(); ++i) {
            const SpectrumTone swapped =
                cell.Tones[i] == cell.Pair.First ? cell.Pair.Second : cell.Pair.First;
            cell.Flashes = cell.Flashes && second[i] == swapped;
        }
        return;
    }
    const SpectrumTone other = second[0];
    const bool plain = std::all_of(second.begin(), second.end(),
                                   [other](SpectrumTone tone) { return tone == other; });
    if (plain && other != cell.Pair.First && OneBrightness(other, cell.Pair.First)) {
        cell.Pair.Second = other;
        cell.Flashes = true;
    }
}

// Which tone of the pair is ink under the rule, for a cell of two tones.
bool FirstIsInk(const CellPicture& cell, ImportEncoding encoding) {
    std::int32_t first = 0;
    for (const SpectrumTone tone : cell.Tones) {
        first += tone == cell.Pair.First ? 1 : 0;
    }
    const std::int32_t second = CellPixelCount - first;
    if (encoding == ImportEncoding::FewestInk && first != second) {
        return first < second;
    }
    // The darker is paper; of equals the lower colour number.
    const double a = Luminance(cell.Pair.First);
    const double b = Luminance(cell.Pair.Second);
    if (a != b) {
        return a > b;
    }
    return NumberOf(cell.Pair.First) > NumberOf(cell.Pair.Second);
}

// The ink and paper colour numbers of the cell under the encoding; Keep
// keeps each colour as ink or paper as the replaced cell had it where it
// can, and otherwise goes by the fewest ink pixels.
void ChooseInk(const CellPicture& cell, ImportEncoding encoding, const CellBytes* replaced,
               std::int32_t& ink, std::int32_t& paper) {
    const std::int32_t first = NumberOf(cell.Pair.First);
    const std::int32_t second = NumberOf(cell.Pair.Second);
    const bool keep = encoding == ImportEncoding::Keep && replaced != nullptr;
    const std::int32_t oldInk = keep ? InkOf(replaced->Attribute) : -1;
    const std::int32_t oldPaper = keep ? PaperOf(replaced->Attribute) : -1;
    if (first == second) {
        ink = paper = first; // paper, its ink unseen: as the replaced cell had it, or the same
        if (first == oldInk) {
            paper = oldPaper;
        } else if (first == oldPaper) {
            ink = oldInk;
        }
        return;
    }
    bool firstInk = false;
    if (first == oldInk || second == oldPaper) {
        firstInk = true;
    } else if (second == oldInk || first == oldPaper) {
        firstInk = false;
    } else {
        firstInk = FirstIsInk(cell, encoding == ImportEncoding::Keep ? ImportEncoding::FewestInk
                                                                     : encoding);
    }
    ink = firstInk ? first : second;
    paper = firstInk ? second : first;
}

// The FLASH bit: what the second frame shows, where it shows it; else the
// replaced cell's.
bool ChooseFlash(const CellPicture& cell, const CellBytes* replaced) {
    if (cell.Flashes) {
        return true;
    }
    const bool seen = cell.Second != nullptr && cell.Pair.First != cell.Pair.Second;
    if (seen) {
        return false; // both frames show it, and it does not swap
    }
    return replaced != nullptr && (replaced->Attribute & AttributeFlash) != 0;
}

CellBytes EncodeCell(const CellPicture& cell, ImportEncoding encoding, const CellBytes* replaced) {
    std::int32_t ink = 0;
    std::int32_t paper = 0;
    ChooseInk(cell, encoding, replaced, ink, paper);
    const bool allBlack = cell.Pair.First == 0 && cell.Pair.Second == 0;
    const bool bright = allBlack
                            ? replaced != nullptr && (replaced->Attribute & AttributeBright) != 0
                            : IsBright(std::max(cell.Pair.First, cell.Pair.Second));
    CellBytes bytes;
    bytes.Attribute =
        static_cast<std::uint8_t>((ChooseFlash(cell, replaced) ? AttributeFlash : 0) |
                                  (bright ? AttributeBright : 0) | (paper << PaperShift) | ink);
    const SpectrumTone inkTone = ToneOf(ink, bright);
    for (std::int32_t i = 0; i < CellPixelCount; ++i) {
        if (ink != paper && cell.Tones[static_cast<std::size_t>(i)] == inkTone) {
            bytes.Rows[static_cast<std::size_t>(i / 8)] |=
                static_cast<std::uint8_t>(0x80 >> (i % 8));
        }
    }
    return bytes;
}

// The replaced cell looks as the picture shows it, in both phases when the
// picture has a second frame.
bool LooksAsBefore(const CellPicture& cell, const CellBytes& replaced) {
    return LookOf(replaced, FlashPhase::Plain) == cell.Tones &&
           (cell.Second == nullptr || LookOf(replaced, FlashPhase::Swapped) == *cell.Second);
}

bool CheckFrames(const DecodedPicture& picture, std::string& reason) {
    if (picture.Frames.empty()) {
        reason = "with no frame";
        return false;
    }
    const PictureFrame& first = picture.Frames[0];
    for (const PictureFrame& frame : picture.Frames) {
        if (frame.Width <= 0 || frame.Height <= 0 || frame.Width != first.Width ||
            frame.Height != first.Height ||
            frame.Pixels.size() != static_cast<std::size_t>(frame.Width) * frame.Height) {
            reason = "whose frames are not whole";
            return false;
        }
        // Every pixel's opacity bits at once.
        PicturePixel opacity = OpaquePixel;
        for (const PicturePixel pixel : frame.Pixels) {
            opacity &= pixel;
        }
        if (opacity != OpaquePixel) {
            reason = "with pixels that are not opaque";
            return false;
        }
    }
    return true;
}

std::vector<SpectrumTone> TonesOf(const Sampled& sampled, ToneMap& map, std::uint64_t* recoloured) {
    std::vector<SpectrumTone> tones(sampled.Pixels.size());
    // The last two colours met, with their tones and whether the colour is
    // not its tone's exactly: a cell's pixels are of two colours mostly.
    struct Met {
        std::uint32_t Colour = ~std::uint32_t{0};
        SpectrumTone Tone = 0;
        bool Changed = false;
    };
    Met last;
    Met before;
    std::uint64_t changed = 0;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const std::uint32_t colour = sampled.Pixels[i];
        if (colour != last.Colour) {
            std::swap(last, before);
            if (colour != last.Colour) {
                last.Colour = colour;
                last.Tone = map.ToneOf(colour);
                last.Changed = ToneColour(last.Tone) != colour;
            }
        }
        tones[i] = last.Tone;
        changed += last.Changed ? 1 : 0;
    }
    if (recoloured != nullptr) {
        *recoloured += changed;
    }
    return tones;
}

} // namespace

rook::Colour ToneColour(SpectrumTone tone) {
    return PaletteColour(PicturePalettes[0], tone);
}

bool ImportPicture(const DecodedPicture& picture, ImportEncoding encoding,
                   const std::uint8_t* replaced, PictureImport& result, std::string& reason) {
    if (!CheckFrames(picture, reason)) {
        return false;
    }
    const PictureFrame& frame = picture.Frames[0];
    Geometry geometry{};
    if (!ChooseGeometry(frame, geometry, reason)) {
        return false;
    }
    const Sampled sampled = Sample(frame, geometry);
    ToneMap map(DistinctColours(sampled));
    PictureImport made;
    made.Width = frame.Width;
    made.Height = frame.Height;
    made.Scale = geometry.Scale;
    made.BorderWidth = geometry.BorderWidth;
    made.BorderHeight = geometry.BorderHeight;
    made.Palette = map.Matched != nullptr ? map.Matched->Name : nullptr;
    if (sampled.HasBorder) {
        made.BorderColour = map.ToneOf(sampled.Border);
    }
    const std::vector<SpectrumTone> tones =
        TonesOf(sampled, map, map.Matched == nullptr ? &made.RecolouredPixels : nullptr);
    // Of an animation, the second frame as its cells show it, if it reads
    // as the first does.
    std::vector<SpectrumTone> secondTones;
    if (picture.Frames.size() > 1 && HasWholeBlocks(picture.Frames[1], geometry.Scale)) {
        secondTones = TonesOf(Sample(picture.Frames[1], geometry), map, nullptr);
    }
    for (std::int32_t y = 0; y < ScreenRows; ++y) {
        for (std::int32_t x = 0; x < ScreenColumns; ++x) {
            CellPicture cell;
            cell.Tones = TonesOfCell(tones, x, y);
            if (FitCell(cell.Tones, cell.Pair)) {
                made.ApproximatedCells.push_back(static_cast<std::uint16_t>(y * ScreenColumns + x));
            }
            CellTones second{};
            if (!secondTones.empty()) {
                second = TonesOfCell(secondTones, x, y);
                cell.Second = &second;
                CompareSecondFrame(cell);
            }
            CellBytes old{};
            if (replaced != nullptr) {
                old = ReadCell(replaced, x, y);
            }
            const CellBytes* before = replaced != nullptr ? &old : nullptr;
            if (encoding == ImportEncoding::Keep && before != nullptr && LooksAsBefore(cell, old)) {
                WriteCell(made.Screen.data(), x, y, old);
                continue;
            }
            WriteCell(made.Screen.data(), x, y, EncodeCell(cell, encoding, before));
        }
    }
    result = std::move(made);
    return true;
}

} // namespace inkswap
