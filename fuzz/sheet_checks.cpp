// The checks of the sheet harness: the outside inputs of the graphics commands (a tile sheet
// PNG, an OFFSET as typed, a VRAM dump and its character base), each held against what its
// format says.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "formats/file_offset.h"
#include "formats/snes_tiles.h"
#include "formats/tile_sheet.h"
#include "formats/vram_dump.h"
#include "fuzz/checks.h"
#include "image/png_image.h"
#include "image/screenshot.h"

namespace vormel::fuzz {

namespace {

constexpr const char* SheetName = "sheet.png";

// A plain substring search. The checks use it to demand that a refusal tells the user which file,
// option or text it is about.
bool Names(const std::string& Message, const std::string& What) {
    return Message.find(What) != std::string::npos;
}

// Works in stages, each relying on the one before: decode within the size of a sheet, convert to
// tiles, lay the tiles out again, then write a PNG and read it back. A refusal is a correct
// outcome as long as it names the file and, for the conversion, the picture really does not fit.
std::string CheckPng(std::span<const uint8_t> Bytes) {
    Result<TPngImage> Png = DecodePng(Bytes, SheetName, TileSheetWidth, TileSheetHeight);
    if (!Png) return Names(Png.error(), SheetName) ? "" : "a PNG refusal without the file name";
    const TPngImage& Image = Png.value();
    if (Image.Width <= 0 || Image.Height <= 0 || Image.Width > TileSheetWidth ||
        Image.Height > TileSheetHeight) {
        return "a decoded picture outside the size cap";
    }
    const size_t Pixels = static_cast<size_t>(Image.Width) * Image.Height;
    // An indexed picture keeps its pixels in Indices, any other in Pixels, so just the vector in
    // use is measured.
    if ((Image.Indexed ? Image.Indices.size() : Image.Pixels.size()) != Pixels) {
        return "a decoded picture whose pixels do not fill its size";
    }
    Result<std::vector<uint8_t>> Tiles = TilesFromSheet(
        {Image.Width, Image.Height, Image.Indexed, Image.Indices, Image.Colours.size()}, SheetName);
    // Worked out from the picture alone, so that a wrong refusal and a wrong acceptance both show
    // up below. Every index must lie inside the palette: with 10 colours, 9 fits and 10 does not.
    const bool Fits = Image.Width == TileSheetWidth && Image.Height == TileSheetHeight &&
                      Image.Indexed &&
                      std::all_of(Image.Indices.begin(), Image.Indices.end(),
                                  [&Image](uint8_t I) { return I < Image.Colours.size(); });
    if (!Tiles) {
        if (Fits)
            return "an indexed sheet of 128 x 512 inside its palette refused: " + Tiles.error();
        return Names(Tiles.error(), SheetName) ? "" : "a sheet refusal without the file name";
    }
    if (!Fits) return "a sheet accepted that is no 128 x 512 indexed picture inside its palette";
    // Each index is read modulo 16: the sheet of the tiles is the picture's indices modulo 16.
    std::vector<uint8_t> Numbers = Image.Indices;
    for (uint8_t& Index : Numbers) Index %= SheetColourNumbers;
    const std::vector<uint8_t>& Bytes65536 = Tiles.value();
    if (SheetFromTiles(std::span<const uint8_t, TileSheetPixels>(Bytes65536.data(),
                                                                 TileSheetPixels)) != Numbers) {
        return "the tiles do not lay out to the sheet they came from";
    }
    // And back through our own writer: to-png then from-png gives the same bytes.
    std::array<uint32_t, SheetColourNumbers> Grey{};
    // Sixteen greys from 0x000000 to 0xFFFFFF (15 times 0x111111). After the modulo no number
    // exceeds 15, so this palette covers them all.
    for (int n = 0; n < SheetColourNumbers; ++n) Grey[n] = 0x111111u * n;
    Result<std::vector<uint8_t>> Written =
        EncodeIndexedPng(TileSheetWidth, TileSheetHeight, Numbers, Grey);
    if (!Written) return "the sheet cannot be written again: " + Written.error();
    Result<TPngImage> Again =
        DecodePng(Written.value(), SheetName, TileSheetWidth, TileSheetHeight);
    // Only the indices are compared. The picture must come back indexed, since a reader that
    // turned it into colours would lose the tile data.
    if (!Again || !Again.value().Indexed || Again.value().Indices != Numbers) {
        return "the written sheet does not read back to the same indices";
    }
    return "";
}

// Empty text counts as no number, which lets callers pass a missing part such as the bank in
// "$:8000" without a test of their own. Any Base but 10 means hexadecimal. The casts matter
// because the character functions are undefined for negative values, and fuzzed bytes above 0x7F
// can be negative as char.
bool AllOf(std::string_view Text, int Base) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [Base](char C) {
        return Base == 10 ? std::isdigit(static_cast<unsigned char>(C)) != 0
                          : std::isxdigit(static_cast<unsigned char>(C)) != 0;
    });
}

// The value of digits already known to be digits of Base; -1 past the largest accepted number.
int64_t ValueOf(std::string_view Digits, int Base) {
    int64_t Value = 0;
    for (char C : Digits) {
        const int Digit = std::isdigit(static_cast<unsigned char>(C))
                              ? C - '0'
                              : std::tolower(static_cast<unsigned char>(C)) - 'a' + 10;
        Value = Value * Base + Digit;
        // Tested after each digit, so Value never grows by more than one step past the limit,
        // however long the text is. Leading zeros do no harm: "001F" in base 16 goes 0, 0, 1, 31.
        if (Value > MaxTypedNumber) return -1;
    }
    return Value;
}

// What the three typed forms give, written out on their own: -1 for a refusal.
int64_t ModelOffset(std::string_view Text, bool& FromRomAddress) {
    FromRomAddress = false;
    // The prefix settles the form: "0x1G" is refused here and not tried as anything else. A bare
    // "0x" is too short for this branch and falls through to a refusal, being neither decimal nor
    // a text that starts with "$".
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        return AllOf(Text.substr(2), 16) ? ValueOf(Text.substr(2), 16) : -1;
    }
    if (AllOf(Text, 10)) return ValueOf(Text, 10);
    const size_t Colon = Text.find(':');
    if (Text.empty() || Text[0] != '$' || Colon == std::string_view::npos) return -1;
    const std::string_view Bank = Text.substr(1, Colon - 1);
    const std::string_view Address = Text.substr(Colon + 1);
    // The bank takes one or two digits, the address exactly four. A second colon ends up in
    // Address and fails the digit test there.
    if (Bank.size() > 2 || !AllOf(Bank, 16) || Address.size() != 4 || !AllOf(Address, 16)) {
        return -1;
    }
    const int64_t AddressValue = ValueOf(Address, 16);
    // In this mapping a bank shows ROM only in its upper half, so an address below 0x8000 names no
    // byte of the file. The flag is set after this last test and therefore stays false for every
    // refusal.
    if (AddressValue < 0x8000) return -1;
    FromRomAddress = true;
    // Each bank contributes 0x8000 bytes: "$01:8000" gives 0x8000, and "$5F:FFFF" gives 0x2F8000 +
    // 0x7FFF = 0x2FFFFF.
    return ValueOf(Bank, 16) * 0x8000 + AddressValue - 0x8000;  // in the ROM image
}

std::string CheckOffsetText(std::span<const uint8_t> Bytes) {
    const std::string Text(Bytes.begin(), Bytes.end());
    bool FromRomAddress = false;
    const int64_t Expected = ModelOffset(Text, FromRomAddress);
    Result<TFileOffset> Parsed = ParseFileOffset(Text, "--at");
    // Parser and model must agree on acceptance first. Offset and address form are compared only
    // when both accept; a shared refusal must quote the option together with the text.
    if (!Parsed) {
        if (Expected >= 0) return "'" + Text + "' refused: " + Parsed.error();
        return Names(Parsed.error(), "--at '" + Text + "'")
                   ? ""
                   : "a refusal that does not quote the text";
    }
    if (Expected < 0) return "'" + Text + "' accepted";
    if (Parsed.value().Offset != Expected || Parsed.value().FromRomAddress != FromRomAddress) {
        return "'" + Text + "' gives another offset than its form says";
    }
    return "";
}

std::string CheckVram(std::span<const uint8_t> Input) {
    // Byte 0: the base in steps of 0x1000 (half of them no character base), byte 1 whether the
    // rest is repeated into a dump of exactly 65,536 bytes or taken as it is.
    const uint32_t Step = Input.empty() ? 0 : Input[0] & 0x1F;
    const bool Whole = Input.size() > 1 && (Input[1] & 1) != 0;
    // subspan(2) needs at least two bytes, so shorter inputs get an empty rest instead.
    std::span<const uint8_t> Rest = Input.size() > 2 ? Input.subspan(2) : Input.subspan(0, 0);
    std::vector<uint8_t> Dump(Rest.begin(), Rest.end());
    if (Whole) {
        Dump.resize(VramDumpBytes);
        // The first copy of Rest already sits at index 0, so i modulo its size carries the pattern
        // on: with 4 bytes, Dump[4] is Rest[0]. An empty rest is replaced by a count from 0 to 255
        // over and over, which keeps neighbouring tiles different. A rest longer than a dump was
        // cut by resize, and the loop does nothing.
        for (size_t i = Rest.size(); i < Dump.size(); ++i) {
            Dump[i] = Rest.empty() ? static_cast<uint8_t>(i) : Rest[i % Rest.size()];
        }
    }
    const uint64_t ByteAddress = 0x1000u * Step;
    Result<uint32_t> Base = CharacterBaseFromByteAddress(ByteAddress, "--base");
    // Eight bases pass, 0x0000 to 0xE000 in steps of 0x2000. Step runs to 31, so addresses up to
    // 0x1F000, well past the 64 KiB, are tried too.
    const bool BaseValid = ByteAddress < 0x10000 && ByteAddress % 0x2000 == 0;
    if (Base.ok() != BaseValid) return "--base " + std::to_string(ByteAddress) + " misjudged";
    // The same place given in words must be judged alike and come back as a byte address: step 4
    // is byte 0x4000, word 0x2000, and the result must be 0x4000. Halving loses nothing, as
    // ByteAddress is a multiple of 0x1000.
    Result<uint32_t> Word = CharacterBaseFromWordAddress(ByteAddress / 2, "--base-word");
    if (Word.ok() != BaseValid || (Word && Word.value() != ByteAddress)) {
        return "--base-word " + std::to_string(ByteAddress / 2) + " misjudged";
    }
    if (!Base) return Names(Base.error(), "--base") ? "" : "a base refusal without the option";

    // Called before the size is looked at, so that dumps of a wrong length reach the code under
    // test as well.
    Result<std::vector<uint8_t>> Tiles = TilesFromVram(Dump, Base.value(), "vram.bin");
    if (Dump.size() != static_cast<size_t>(VramDumpBytes)) {
        if (Tiles) return "a dump of " + std::to_string(Dump.size()) + " bytes accepted";
        return Names(Tiles.error(), "vram.bin") ? "" : "a dump refusal without the file name";
    }
    if (!Tiles || Tiles.value().size() != PixelSheetBytes) return "a whole dump refused";
    std::array<uint8_t, Snes4bppTileBytes> Planar{};
    std::array<uint8_t, PixelTileBytes> Pixels{};
    for (size_t t = 0; t < Snes4bppTileCount; ++t) {
        for (size_t k = 0; k < Planar.size(); ++k) {
            // Reading wraps at the end of the dump: from base 0xE000, tile 256 would start at
            // 0x10000 and is taken from 0. The model checks where each tile is read from; the bit
            // planes are unpacked by the shared DecodeSnes4bppTile.
            Planar[k] = Dump[(Base.value() + Snes4bppTileBytes * t + k) % VramDumpBytes];
        }
        DecodeSnes4bppTile(Planar.data(), Pixels.data());
        if (!std::equal(Pixels.begin(), Pixels.end(),
                        Tiles.value().begin() + static_cast<ptrdiff_t>(PixelTileBytes * t))) {
            return "tile " + std::to_string(t) + " is not the 32 bytes from base + 32t";
        }
    }
    return "";
}

constexpr const char* ShotName = "shot.png";

std::string CheckScreenshot(std::span<const uint8_t> Bytes) {
    Result<TScreenPicture> Read = ReadScreenshot(Bytes, ShotName);
    // The upper size limits go into the decoder as its cap, the lower ones are tested in Fits.
    // Together they say independently whether ReadScreenshot should have accepted the bytes.
    Result<TPngImage> Png = DecodePng(Bytes, ShotName, MostScreenWidth, MostScreenHeight);
    const bool Fits =
        Png && Png.value().Width >= LeastScreenWidth && Png.value().Height >= LeastScreenHeight;
    if (!Read) {
        if (Fits) return "a screenshot of a fitting size refused: " + Read.error();
        return Names(Read.error(), ShotName) ? "" : "a screenshot refusal without the file name";
    }
    if (!Fits) return "a screenshot accepted that is no PNG of 256 x 224 to 1,024 x 1,024 pixels";
    const TScreenPicture& Screen = Read.value();
    if (Screen.Width != Png.value().Width || Screen.Height != Png.value().Height ||
        Screen.Colours.size() != static_cast<size_t>(Screen.Width) * Screen.Height) {
        return "a screenshot whose colours do not fill its size";
    }
    // Colours have 15 bits, so 0x7FFF is the largest; NoScreenColour is the one value allowed
    // above it.
    if (std::any_of(Screen.Colours.begin(), Screen.Colours.end(),
                    [](TScreenColour C) { return C > 0x7FFF && C != NoScreenColour; })) {
        return "a screenshot colour of more than 5 bits per channel";
    }
    // On a map that holds the screenshot's colours from row 3 and column 5 on (wrapping), any
    // position found must count as EqualPixelsAt counts it.
    std::vector<TScreenColour> Map(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight, 0);
    for (int Y = 0; Y < Screen.Height && 3 + Y < MapSurfaceHeight; ++Y) {
        // Columns wrap around the map while rows are cut off at its bottom. Capping X at the map's
        // width keeps a wide screenshot from wrapping onto cells it has already filled.
        for (int X = 0; X < std::min(Screen.Width, MapSurfaceWidth); ++X) {
            const TScreenColour C = Screen.Colours[static_cast<size_t>(Y) * Screen.Width + X];
            Map[static_cast<size_t>(3 + Y) * MapSurfaceWidth + (5 + X) % MapSurfaceWidth] =
                C == NoScreenColour ? 0 : C;
        }
    }
    const TScreenPlacement Placed = PlaceScreen(Screen, Map);
    // Finding nothing is no failure; only a position that is reported gets checked. The range
    // tests come first, so EqualPixelsAt is never asked about a place outside the map.
    if (Placed.Found) {
        if (Placed.Row < 0 || Placed.Row >= MapSurfaceHeight || Placed.Column < 0 ||
            Placed.Column >= MapSurfaceWidth ||
            Placed.EqualPixels != EqualPixelsAt(Screen, Map, Placed.Row, Placed.Column)) {
            return "a placement whose count disagrees with the pixels";
        }
    }
    return "";
}

}  // namespace

// The first byte modulo 4 picks the check and the remaining bytes are its input. The result is
// empty when the check holds and otherwise says what went wrong. SheetSeedInputs puts the same
// selector in front of its seeds, so the two must change together.
std::string CheckSheet(std::span<const uint8_t> Input) {
    if (Input.empty()) return "";
    std::span<const uint8_t> Rest = Input.subspan(1);
    switch (Input[0] % 4) {
        case 0:
            return CheckPng(Rest);
        case 1:
            // The text is cut at 64 characters, which leaves ample room for each form and for
            // overlong numbers.
            return CheckOffsetText(Rest.subspan(0, std::min<size_t>(Rest.size(), 64)));
        case 2:
            return CheckVram(Rest);
        default:
            return CheckScreenshot(Rest);
    }
}

// Each group mixes inputs that should be accepted with near misses, so that mutation starts on
// both sides of a limit.
std::vector<std::vector<uint8_t>> SheetSeedInputs() {
    std::vector<std::vector<uint8_t>> Seeds;
    auto Png = [&](int Width, int Height, uint8_t High) {
        std::vector<uint8_t> Indices(static_cast<size_t>(Width) * Height);
        // As 7 and 16 share no factor, any 16 pixels in a row use all 16 numbers. The last pixel
        // is then set to High, to try one chosen index.
        for (size_t i = 0; i < Indices.size(); ++i) Indices[i] = static_cast<uint8_t>(i * 7 % 16);
        if (!Indices.empty()) Indices.back() = High;
        std::vector<uint32_t> Colours(256);
        for (int n = 0; n < 256; ++n) Colours[n] = 0x010101u * n;
        std::vector<uint8_t> Seed = {0};
        Result<std::vector<uint8_t>> Bytes = EncodeIndexedPng(Width, Height, Indices, Colours);
        if (Bytes) Seed.insert(Seed.end(), Bytes.value().begin(), Bytes.value().end());
        Seeds.push_back(Seed);
    };
    Png(128, 512, 15);
    // Index 16 lies inside the 256-colour palette and counts as 0 modulo 16, so this sheet fits;
    // the 16 x 8 one after it has the wrong size.
    Png(128, 512, 16);
    Png(16, 8, 3);
    std::vector<uint32_t> Rgb(8 * 8, 0x123456);
    Result<std::vector<uint8_t>> RgbPng = EncodePng(TSurface{Rgb.data(), 8, 8});
    if (RgbPng) {
        Seeds.push_back({0});
        Seeds.back().insert(Seeds.back().end(), RgbPng.value().begin(), RgbPng.value().end());
    }
    // The first two are one offset in decimal and in hexadecimal. "$01:7FFF" lies just below the
    // ROM half of its bank, and the last is one more than a signed 32-bit number holds.
    for (const char* Text :
         {"524800", "0x80200", "$01:8000", "$5F:FFFF", "$01:7FFF", "2147483648"}) {
        Seeds.push_back({1});
        Seeds.back().insert(Seeds.back().end(), Text, Text + std::char_traits<char>::length(Text));
    }
    // Bases 0, 0x4000 and 0xE000 are valid, 0xF000 is no multiple of 0x2000 and 0x10000 is past
    // the end. The 1 asks for a whole dump.
    for (uint8_t Step : {0, 4, 14, 15, 16}) Seeds.push_back({2, Step, 1, 0x12, 0x34, 0x56, 0x78});
    // A valid base, 0xA000, with a dump of only three bytes, which must be refused for its size.
    Seeds.push_back({2, 10, 0, 1, 2, 3});
    // Screenshots: the smallest size with stripes, one row too few, and an indexed one.
    auto Shot = [&](int Width, int Height) {
        std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
        for (size_t i = 0; i < Pixels.size(); ++i) Pixels[i] = (i / 3 % 7) * 0x203040u;
        Result<std::vector<uint8_t>> Bytes = EncodePng(TSurface{Pixels.data(), Width, Height});
        Seeds.push_back({3});
        if (Bytes)
            Seeds.back().insert(Seeds.back().end(), Bytes.value().begin(), Bytes.value().end());
    };
    Shot(256, 224);
    Shot(256, 223);
    std::vector<uint8_t> Indices(256 * 224);
    // Every fifth pixel is 9 and the others follow their row modulo 8, so all indices stay inside
    // the palette of 10 colours.
    for (size_t i = 0; i < Indices.size(); ++i)
        Indices[i] = static_cast<uint8_t>(i % 5 == 0 ? 9 : i / 256 % 8);
    std::vector<uint32_t> Colours(10, 0x00FF00);
    Colours[3] = 0x102030;
    Result<std::vector<uint8_t>> IndexedShot = EncodeIndexedPng(256, 224, Indices, Colours);
    if (IndexedShot) {
        Seeds.push_back({3});
        Seeds.back().insert(Seeds.back().end(), IndexedShot.value().begin(),
                            IndexedShot.value().end());
    }
    return Seeds;
}

}  // namespace vormel::fuzz
