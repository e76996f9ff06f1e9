#pragma once
// The two forms a ROM file comes in, told apart by its size alone: the LoROM image after a 512-byte
// copier header (.smc), or the image by itself (most dumps, .sfc). The size rule is the usual one
// for copier headers: a size 512 more than a multiple of 1,024 means a header, a multiple of 1,024
// means none. A file of any other size is read as the headered layout, its image from offset 512.
//
// The fixed positions of the layout (rom_layout.h, palette.h, the internal header) are written as
// in a headered file; a file without the header holds the same byte 512 bytes earlier. Every
// reader and writer of those positions goes through TRomForm::At, so the one difference between
// the forms lives here.

#include <cstdint>

namespace vormel {

inline constexpr int32_t CopierHeaderSize = 0x200;

enum class THeaderShape {
    Headered,    // size modulo 1,024 is 512
    Headerless,  // size is a multiple of 1,024
    Unknown,     // any other size
};

constexpr THeaderShape HeaderShapeOfSize(int64_t Size) {
    constexpr int64_t HeaderRuleUnit = 1024;
    if (Size % HeaderRuleUnit == CopierHeaderSize) return THeaderShape::Headered;
    if (Size % HeaderRuleUnit == 0) return THeaderShape::Headerless;
    return THeaderShape::Unknown;
}

struct TRomForm {
    int64_t ImageStart = CopierHeaderSize;  // file offset of bank 0's first byte: 512 or 0

    constexpr bool Headerless() const { return ImageStart == 0; }

    // The file offset of a position the layout gives as in a headered file.
    constexpr int64_t At(int64_t HeaderedOffset) const {
        return HeaderedOffset - CopierHeaderSize + ImageStart;
    }

    // The inverse of At: where a file offset of this form lies in the headered layout.
    constexpr int64_t AsHeadered(int64_t Offset) const {
        return Offset - ImageStart + CopierHeaderSize;
    }

    friend constexpr bool operator==(const TRomForm&, const TRomForm&) = default;
};

inline constexpr TRomForm HeaderedRom{CopierHeaderSize};
inline constexpr TRomForm HeaderlessRom{0};

// The form of a ROM file of Size bytes: headerless when the size rule says the file has no copier
// header and it holds something, headered otherwise.
constexpr TRomForm RomFormOfSize(int64_t Size) {
    return Size > 0 && HeaderShapeOfSize(Size) == THeaderShape::Headerless ? HeaderlessRom
                                                                           : HeaderedRom;
}

}  // namespace vormel
