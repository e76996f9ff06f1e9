// The save of the map into a ROM file on disk (map/rom_save.h): the file's part of the save,
// which the web build, having no files, leaves out.
#include <optional>

#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/crc32.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"

namespace vormel {

Result<TSavePlan> SaveMapToRomFile(const std::string& FileName, const TMapPlanes& Planes,
                                   TEncodedBuffer& EncodedLow, TEncodedBuffer& EncodedHigh,
                                   const TSaveOptions& Options) {
    // The real file is read and replaced; a link to it stays a link and sees the new contents.
    Result<std::string> RealName = ResolveFileName(FileName);
    if (!RealName) return RealName.failure();
    Status Writable = CheckWritable(RealName.value(), FileName);
    if (!Writable) return Writable.failure();
    std::optional<TSavePlan> Saved;
    auto PlanFromContents = [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
        if (Options.ExpectedCrc32 && Crc32(Contents) != *Options.ExpectedCrc32) {
            return Error{"Cannot save \"" + FileName +
                         "\": the file was changed by another program since it was loaded; "
                         "nothing was written."};
        }
        Result<TSavePlan> Plan =
            PlanSave(std::move(Contents), Planes, FileName, EncodedLow, EncodedHigh);
        if (!Plan) return Plan.failure();
        if (Options.BeforeWrite) {
            Status Changed = Options.BeforeWrite(Plan.value().Image);
            if (!Changed) return Changed.failure();
        }
        Saved = std::move(Plan.value());
        // One image: the writer takes it and gives it back once it is written.
        Contents = std::move(Saved->Image);
        return TRewrite::Write;
    };
    std::vector<uint8_t> Image;
    // No larger file is a ROM the editor reads: it is refused before a byte of it is read.
    Status Written = RewriteFile(RealName.value(), FileName, PlanFromContents,
                                 {.MaxBytes = MaxRomFileSize, .Written = &Image});
    if (!Written) return Written.failure();
    Saved->Image = std::move(Image);
    return std::move(*Saved);
}

}  // namespace vormel
