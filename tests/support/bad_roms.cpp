#include "support/bad_roms.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "map/palette.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"

namespace vormel::test {

namespace {

std::vector<uint8_t> Repeated(int Count, std::vector<uint8_t> Item) {
    std::vector<uint8_t> Stream;
    for (int k = 0; k < Count; ++k) Stream.insert(Stream.end(), Item.begin(), Item.end());
    return Stream;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> A, const std::vector<uint8_t>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A case whose image is not what its name says would test nothing; it stops the test instead.
void Require(bool Holds, const char* What) {
    if (!Holds) throw std::logic_error(std::string("bad ROM table: ") + What);
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& Whole, int64_t Length) {
    return std::vector<uint8_t>(Whole.begin(), Whole.begin() + Length);
}

// A 0x80200-byte ROM whose streams lie in bank 4, below the pointer block, so that every cut from
// the end of the pointer block on still holds a whole map.
const std::vector<uint8_t>& SmallStreamsRom() {
    static const std::vector<uint8_t> Image = [] {
        TRomRecipe Recipe;
        Recipe.Filler = 0x5A;
        Recipe.PlaneBank = 0x04;
        Recipe.LowPointer = 0x8000;
        Recipe.HighPointer = 0xB000;
        Recipe.LowStream = EncodePlane(MakeVariedPlanes().MapLow);
        Recipe.HighStream = EncodePlane(MakeVariedPlanes().MapHigh);
        for (int Row = 0; Row < 4; ++Row) {
            for (int k = 0; k < PaletteRowWords; ++k)
                Recipe.PaletteWords[Row][k] = uint16_t(0x1234 + 17 * Row + k);
        }
        return BuildRom(Recipe);
    }();
    return Image;
}

// Constant streams at the given pointers, in a file of Size bytes filled with zero.
std::vector<uint8_t> RomWithPointers(int64_t Size, uint8_t Bank, uint16_t Low, uint16_t High) {
    TRomRecipe Recipe;
    Recipe.Size = Size;
    Recipe.PlaneBank = Bank;
    Recipe.LowPointer = Low;
    Recipe.HighPointer = High;
    Recipe.LowStream = ConstantStream(0x01);
    Recipe.HighStream = ConstantStream(0x02);
    return BuildRom(Recipe);
}

void AddCutFiles(std::vector<TBadRom>& List) {
    std::set<int64_t> Lengths;
    for (int64_t Length = 0; Length <= 16; ++Length) Lengths.insert(Length);
    for (int64_t Length = 0x1000; Length < PointerBlockEnd; Length += 0x1000)
        Lengths.insert(Length);
    const int64_t Boundaries[] = {CopierHeaderSize,
                                  PaletteRowOffsets[0],
                                  PaletteRowOffsets[1],
                                  PaletteRowOffsets[2],
                                  PaletteRowOffsets[3],
                                  PaletteRowsEnd,
                                  0x20200,  // the low stream
                                  LowPointerOffset,
                                  LowPointerOffset + 2,
                                  PlaneBankOffset,
                                  PlaneBankOffset + 1,
                                  HighPointerOffset,
                                  PointerBlockEnd};
    for (int64_t Boundary : Boundaries) {
        for (int64_t Delta = -2; Delta <= 2; ++Delta) Lengths.insert(Boundary + Delta);
    }
    for (int64_t Length : Lengths) {
        // From the end of the pointer block on, the cut file holds the whole map and loads; it
        // is shorter than 0x80200 bytes, so a save has nowhere to search and cannot grow it.
        const bool Complete = Length >= PointerBlockEnd;
        List.push_back({"length " + std::to_string(Length),
                        [Length] { return Cut(SmallStreamsRom(), Length); },
                        Complete ? nullptr : TooShort, Complete ? NoRoom : TooShort});
    }

    // The same cuts of a plainer ROM: zero filler, no palette, constant streams.
    const int64_t PlainLengths[] = {0,
                                    1,
                                    CopierHeaderSize - 1,
                                    CopierHeaderSize,
                                    PaletteRowOffsets[0],
                                    PaletteRowsEnd - 1,
                                    PaletteRowsEnd,
                                    0x10000,
                                    0x20200,
                                    LowPointerOffset + 1,
                                    PlaneBankOffset,
                                    PointerBlockEnd - 1,
                                    PointerBlockEnd};
    for (int64_t Length : PlainLengths) {
        const bool Complete = Length >= PointerBlockEnd;
        List.push_back(
            {"length " + std::to_string(Length) + " of a ROM with constant streams",
             [Length] { return Cut(RomWithPointers(0x80200, 0x04, 0x8000, 0x9000), Length); },
             Complete ? nullptr : TooShort, Complete ? NoRoom : TooShort});
    }
}

void AddPointersAroundBoundaries(std::vector<TBadRom>& List) {
    struct TPointerCase {
        const char* Name;
        uint8_t Bank;
        uint16_t Low;
        uint16_t High;
        const char* Problem;
    };
    // A 0x80200-byte file holds banks 0x00 to 0x0F. A stream is written wherever a pointer lands
    // inside the file, and one at 0x200 too, where bank 0x80 would land if banks were folded.
    const TPointerCase Cases[] = {
        {"bank 4, 0x8000", 0x04, 0x8000, 0x9000, nullptr},
        {"low 0x7FFF", 0x04, 0x7FFF, 0x9000, NotRomAddress},
        {"high 0x7FFF", 0x04, 0x8000, 0x7FFF, NotRomAddress},
        {"low 0x0000", 0x04, 0x0000, 0x9000, NotRomAddress},
        {"low 0xFFFF, the last byte of bank 4", 0x04, 0xFFFF, 0x9000, nullptr},
        {"high 0xFFFF", 0x04, 0x8000, 0xFFFF, nullptr},
        {"bank 0, 0x8000: the byte after the header", 0x00, 0x8000, 0x9000, nullptr},
        {"bank 0, 0x7FFF: the header's last byte", 0x00, 0x7FFF, 0x9000, NotRomAddress},
        {"bank 0, 0x7E00: the file's first byte", 0x00, 0x7E00, 0x9000, NotRomAddress},
        {"bank 0, 0x0000: before the file", 0x00, 0x0000, 0x0000, NotRomAddress},
        {"last bank, 0x8000", 0x0F, 0x8000, 0xC000, nullptr},
        {"last bank, low 0xFFFF: the file's last byte", 0x0F, 0xFFFF, 0x8000, IntoTheEnd},
        {"last bank, high 0xFFFF", 0x0F, 0x8000, 0xFFFF, IntoTheEnd},
        {"first bank past the end, 0x8000", 0x10, 0x8000, 0x9000, PastTheEnd},
        {"bank 0x7F, 0xFFFF", 0x7F, 0xFFFF, 0xFFFF, PastTheEnd},
        {"bank 0x80, 0x8000: not folded onto bank 0", 0x80, 0x8000, 0x8000, PastTheEnd},
        {"bank 0x81, 0x8000", 0x81, 0x8000, 0x9000, PastTheEnd},
        {"bank 0xFF, 0xFFFF", 0xFF, 0xFFFF, 0xFFFF, PastTheEnd},
    };
    for (const TPointerCase& C : Cases) {
        List.push_back({C.Name,
                        [C] {
                            std::vector<uint8_t> Image =
                                RomWithPointers(0x80200, C.Bank, C.Low, C.High);
                            std::vector<uint8_t> AtHeaderEnd = ConstantStream(0x03);
                            if (RomToFileOffset(C.Bank, C.Low) != CopierHeaderSize &&
                                RomToFileOffset(C.Bank, C.High) != CopierHeaderSize) {
                                std::copy(AtHeaderEnd.begin(), AtHeaderEnd.end(),
                                          Image.begin() + CopierHeaderSize);
                            }
                            return Image;
                        },
                        C.Problem, C.Problem});
    }

    // The same kind of pointers in ROMs without the stream at the header's end, and in a file
    // of 0x30100 bytes (neither form's size), whose bank 5 ends at address 0xFEFF.
    struct TPlainCase {
        const char* Name;
        int64_t Size;
        uint8_t Bank;
        uint16_t Low, High;
        const char* Problem;
    };
    const TPlainCase Plain[] = {
        {"low address 0x7FFF", 0x80200, 0x04, 0x7FFF, 0x9000, "$04:7FFF is not a ROM address"},
        {"high address 0x7FFF", 0x80200, 0x04, 0x8000, 0x7FFF, "$04:7FFF is not a ROM address"},
        {"bank 0, address 0x0000", 0x80200, 0x00, 0x0000, 0x8000, "$00:0000 is not a ROM address"},
        {"bank 0, address 0x8000", 0x80200, 0x00, 0x8000, 0x9000, nullptr},
        {"the file's last byte", 0x80200, 0x0F, 0xFFFF, 0x8000, IntoTheEnd},
        {"bank 0x10, one past the end", 0x80200, 0x10, 0x8000, 0x8000, PastTheEnd},
        {"bank 0x80", 0x80200, 0x80, 0x8000, 0x8000, PastTheEnd},
        {"bank 0xFF, address 0xFFFF", 0x80200, 0xFF, 0xFFFF, 0xFFFF, PastTheEnd},
        {"odd size, offset of the last byte", 0x30100, 0x05, 0x8000, 0xFEFF, IntoTheEnd},
        {"odd size, offset one past the end", 0x30100, 0x05, 0x8000, 0xFF00, PastTheEnd},
    };
    for (const TPlainCase& C : Plain) {
        // A 0x80200-byte file that loads grows when the map is written into it.
        List.push_back({C.Name, [C] { return RomWithPointers(C.Size, C.Bank, C.Low, C.High); },
                        C.Problem, C.Problem});
    }
}

void AddOffsetsInAFileOfOddSize(std::vector<TBadRom>& List) {
    // 0x30100 bytes, read as a headered file: bank 5 is cut short; its last byte is file offset
    // 0x300FF.
    constexpr int64_t Size = 0x30100;
    constexpr int32_t Last = static_cast<int32_t>(Size - 1);
    struct TOffsetCase {
        const char* Name;
        int32_t LowOffset;
        int32_t HighOffset;
        const char* Problem;
    };
    const TOffsetCase Cases[] = {
        {"odd size, low stream ends on the last byte", Last - 137, 0x28200, nullptr},
        {"odd size, low on the last byte", Last, 0x28200, IntoTheEnd},
        {"odd size, low one past the last byte", Last + 1, 0x28200, PastTheEnd},
        {"odd size, high one past the last byte", 0x28200, Last + 1, PastTheEnd},
        {"odd size, high on the last byte", 0x28200, Last, IntoTheEnd},
    };
    for (const TOffsetCase& C : Cases) {
        List.push_back({C.Name,
                        [C] {
                            std::vector<uint8_t> Image(static_cast<size_t>(Size), 0x00);
                            std::vector<uint8_t> Low = ConstantStream(0x01);
                            std::vector<uint8_t> High = ConstantStream(0x02);
                            std::copy(High.begin(), High.end(), Image.begin() + 0x28200);
                            if (C.LowOffset + 138 <= Size)
                                std::copy(Low.begin(), Low.end(), Image.begin() + C.LowOffset);
                            TRomAddress L = FileOffsetToRom(C.LowOffset);
                            TRomAddress H = FileOffsetToRom(C.HighOffset);
                            Require(L.Bank == H.Bank, "both offsets lie in one bank");
                            Image[PlaneBankOffset] = L.Bank;
                            Image[LowPointerOffset] = L.Address & 0xFF;
                            Image[LowPointerOffset + 1] = L.Address >> 8;
                            Image[HighPointerOffset] = H.Address & 0xFF;
                            Image[HighPointerOffset + 1] = H.Address >> 8;
                            return Image;
                        },
                        // A file of this size is never grown, and it has no bytes from 0x80200
                        // on.
                        C.Problem, C.Problem ? C.Problem : NoRoom});
    }
}

void AddStreamsEndingAtTheEndOfTheFile(std::vector<TBadRom>& List) {
    // The last stream (low or high) is placed so that it ends Shift bytes past the end of a
    // 0x80200-byte file (0: its last byte is the file's last byte); the other sits in bank 4.
    struct TEndCase {
        const char* Name;
        std::vector<uint8_t> Stream;
        bool High;
        int Shift;
        const char* Problem;
    };
    const std::vector<uint8_t> Constant = ConstantStream(0x07);
    // 7,952 zeros and 240 ones end in a capped run; the stream ends in an empty item 0xFF that
    // the decoder never reaches.
    const std::vector<uint8_t> EmptyItemLast =
        Concat(Concat(Repeated(66, {0xF7, 0x00}), {0x9F, 0x00, 0xF7, 0x01, 0xF7, 0x01}), {0xFF});
    // 8,191 bytes, then a literal of 128 of which only the first byte falls inside the plane.
    const std::vector<uint8_t> LongLastItem = Concat(
        Concat(Repeated(68, {0xF7, 0x09}), {0x9E, 0x09, 0x7F}), std::vector<uint8_t>(128, 0x0A));
    const std::vector<uint8_t> MarkerLast = {0x00, 0x05, 0xCF, 0xFF};
    const std::vector<uint8_t> EmptyItemsToTheEnd =
        Concat({0x00, 0x05}, std::vector<uint8_t>(600, 0xFF));
    const TEndCase Cases[] = {
        {"high stream ends on the last byte", Constant, true, 0, nullptr},
        {"high stream one byte later", Constant, true, 1, IntoTheEnd},
        {"low stream ends on the last byte", Constant, false, 0, nullptr},
        {"low stream one byte later", Constant, false, 1, IntoTheEnd},
        {"end marker on the last two bytes", MarkerLast, true, 0, nullptr},
        {"end marker cut after 0xCF", MarkerLast, true, 1, IntoTheEnd},
        {"trailing empty item past the end", EmptyItemLast, true, 1, nullptr},
        {"last item one byte short", EmptyItemLast, true, 2, IntoTheEnd},
        {"item completing the plane ends on the last byte", LongLastItem, false, 0, nullptr},
        // The plane is full after the literal's first byte, but the item as written lies partly
        // outside the file: such a file is not a ROM whose streams can be trusted or replaced.
        {"item completing the plane cut by the end", LongLastItem, false, 127, IntoTheEnd},
        {"empty items up to the end of the file", EmptyItemsToTheEnd, true, 0, IntoTheEnd},
    };
    for (const TEndCase& C : Cases) {
        List.push_back({C.Name,
                        [C] {
                            TRomRecipe Recipe;
                            const int64_t Size = 0x80200;
                            const int32_t End = static_cast<int32_t>(
                                Size - static_cast<int64_t>(C.Stream.size()) + C.Shift);
                            const TRomAddress At = FileOffsetToRom(End);
                            Require(At.Bank == 0x0F, "the stream ends in the last bank");
                            Recipe.PlaneBank = 0x0F;
                            (C.High ? Recipe.HighPointer : Recipe.LowPointer) = At.Address;
                            (C.High ? Recipe.LowPointer : Recipe.HighPointer) = 0x8000;
                            (C.High ? Recipe.HighStream : Recipe.LowStream) = C.Stream;
                            (C.High ? Recipe.LowStream : Recipe.HighStream) = ConstantStream(0x11);
                            return BuildRom(Recipe);
                        },
                        C.Problem, C.Problem, C.Problem ? (C.High ? "high" : "low") : nullptr});
    }

    // The high stream of a ROM with constant streams ends on the file's last byte, then one
    // byte later.
    for (int Shift : {0, 1}) {
        const uint16_t Address = static_cast<uint16_t>(0x10000 - 138 + Shift);
        const char* Problem = Shift == 0 ? nullptr : IntoTheEnd;
        List.push_back({Shift == 0 ? "constant high stream ends on the last byte"
                                   : "constant high stream one byte later",
                        [Address] { return RomWithPointers(0x80200, 0x0F, 0x8000, Address); },
                        Problem, Problem});
    }
}

}  // namespace

std::vector<uint8_t> ConstantStream(uint8_t Value) {
    return Concat(Repeated(68, {0xF7, Value}), {0x9F, Value});
}

std::string TestNameOf(const std::string& Name) {
    std::string Result;
    for (char C : Name) {
        const bool Kept = std::isalnum(static_cast<unsigned char>(C)) != 0;
        if (Kept) {
            Result += C;
        } else if (!Result.empty() && Result.back() != '_') {
            Result += '_';
        }
    }
    while (!Result.empty() && Result.back() == '_') Result.pop_back();
    return Result;
}

const std::vector<TBadRom>& BadRoms() {
    static const std::vector<TBadRom> List = [] {
        std::vector<TBadRom> Result;
        AddCutFiles(Result);
        AddPointersAroundBoundaries(Result);
        AddOffsetsInAFileOfOddSize(Result);
        AddStreamsEndingAtTheEndOfTheFile(Result);
        return Result;
    }();
    return List;
}

}  // namespace vormel::test
