/*
 * Turns a ROM image into a decoded map and palette, or into an error naming the file.
 * LoadFirstMapFromRom supplies zeroed starting contents to LoadMapFromRom, which has
 * ValidateRomLayout approve the pointer block before it follows either offset. Both planes and
 * then the palette are read through one stream into a local result, which is dropped on refusal.
 */
#include "map/rom_load.h"

#include "map/number_format.h"
#include "map/rom_checks.h"

namespace vormel {

namespace {

Error Refuse(const std::string& FileName, const std::string& Problem) {
    return Error{"Cannot load \"" + FileName + "\": " + Problem};
}

}  // namespace

Result<TPointerBlock> ValidateRomLayout(std::span<const uint8_t> Image,
                                        const std::string& FileName) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    // Size is checked before the pointers are read, because a stream read past the end does not
    // stop the load by itself.
    std::string SizeProblem = RomSizeProblem(Size);
    if (!SizeProblem.empty()) return Refuse(FileName, SizeProblem);
    TRomStream Stream{Image};
    TPointerBlock Block = ReadPointerBlock(Stream);
    std::string Problem = PointerBlockProblem(Block, Size);
    if (!Problem.empty()) return Refuse(FileName, Problem);
    return Block;
}

Result<TLoadedMap> LoadMapFromRom(std::span<const uint8_t> Image, const std::string& FileName,
                                  const TMapPlanes& PreviousPlanes,
                                  const TPaletteTable& PreviousPalette) {
    Result<TPointerBlock> Layout = ValidateRomLayout(Image, FileName);
    if (!Layout) return Layout.failure();

    TLoadedMap Loaded;
    Loaded.Pointers = Layout.value();
    Loaded.Planes = PreviousPlanes;
    Loaded.Palette = PreviousPalette;
    TRomStream Stream{Image};
    Loaded.LowEnd =
        DecodeMapPlane(Stream, Loaded.Pointers.LowOffset, Loaded.Planes.MapLow, Loaded.LowConsumed);
    Loaded.HighEnd = DecodeMapPlane(Stream, Loaded.Pointers.HighOffset, Loaded.Planes.MapHigh,
                                    Loaded.HighConsumed);
    // When both streams are cut short, the low plane is the one reported. The offset below is
    // chosen by the same test, so name and offset belong together.
    const char* Truncated = Loaded.LowEnd == TDecodeEnd::EndOfFile    ? "low"
                            : Loaded.HighEnd == TDecodeEnd::EndOfFile ? "high"
                                                                      : nullptr;
    if (Truncated != nullptr) {
        int32_t Offset = Loaded.LowEnd == TDecodeEnd::EndOfFile ? Loaded.Pointers.LowOffset
                                                                : Loaded.Pointers.HighOffset;
        return Refuse(FileName, std::string("the compressed ") + Truncated +
                                    " map plane at file offset " + FormatHex(Offset) +
                                    " runs into the end of the file before the map is complete.");
    }
    // Nothing is checked after this call: the size check has already refused files too short for
    // the palette rows.
    LoadPalette(Stream, Loaded.Palette);
    return Loaded;
}

Result<TLoadedMap> LoadFirstMapFromRom(std::span<const uint8_t> Image,
                                       const std::string& FileName) {
    // Empty braces zero both planes.
    static const TMapPlanes NoPlanes{};
    static const TPaletteTable NoPalette{};
    return LoadMapFromRom(Image, FileName, NoPlanes, NoPalette);
}

}  // namespace vormel
