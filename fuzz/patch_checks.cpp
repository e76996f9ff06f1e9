// The patch harness: BPS and IPS patches from outside against the formats written out on their
// own, and patches our writers make, applied back by both.

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/bps_patch.h"
#include "formats/ips_patch.h"
#include "formats/rom_patch.h"
#include "fuzz/checks.h"
#include "fuzz/patch_model.h"

namespace vormel::fuzz {

namespace {

// Targets stay small, so that each run is quick; the caps' own edges are tested with this cap.
constexpr int64_t TargetCap = 1 << 20;
const TPatchNames Names{"source.smc", "patch"};

enum TPatchMode : uint8_t { ApplyBps = 0, ApplyIps = 1, RoundTrip = 2, PatchModes = 3 };

// Reads the input in order; bytes past its end read as 0.
struct TReader {
    std::span<const uint8_t> Bytes;
    size_t At = 0;

    uint8_t Byte() { return At < Bytes.size() ? Bytes[At++] : 0; }
    uint32_t Word() {
        const uint32_t Low = Byte();
        return Low | (Byte() << 8);
    }
    std::span<const uint8_t> Take(size_t Length) {
        const size_t Start = std::min(At, Bytes.size());
        const size_t Count = std::min(Length, Bytes.size() - Start);
        At = Start + Count;
        return Bytes.subspan(Start, Count);
    }
    std::span<const uint8_t> Rest() { return Take(Bytes.size()); }
};

void PutLittle32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value) {
    for (int k = 0; k < 4; ++k) Bytes[At + k] = static_cast<uint8_t>(Value >> (8 * k));
}

// Makes an outside BPS patch pass the checks before its actions, so that most inputs reach them:
// the source's CRC, the target's CRC (from the actions themselves) and the patch's own.
void SealBps(std::vector<uint8_t>& Patch, std::span<const uint8_t> Source, bool TargetToo) {
    if (Patch.size() < MinBpsPatchSize) return;
    const size_t Footer = Patch.size() - 12;
    PutLittle32(Patch, Footer, ModelCrc32(Source));
    PutLittle32(Patch, Patch.size() - 4, ModelCrc32(std::span(Patch).first(Patch.size() - 4)));
    if (!TargetToo) return;
    if (auto Target = ModelApplyBps(Source, Patch, TargetCap, false)) {
        PutLittle32(Patch, Footer + 4, ModelCrc32(*Target));
        PutLittle32(Patch, Patch.size() - 4, ModelCrc32(std::span(Patch).first(Patch.size() - 4)));
    }
}

std::string Compare(const char* Format, const Result<std::vector<uint8_t>>& Ours,
                    const std::optional<std::vector<uint8_t>>& Model) {
    if (Ours.ok() != Model.has_value()) {
        return std::string(Format) +
               (Ours ? " patch accepted, the model refuses it"
                     : " patch refused, the model accepts it: " + Ours.error());
    }
    if (!Ours) {
        const std::string Start = "Cannot apply \"patch\" to \"source.smc\": ";
        if (Ours.error().rfind(Start, 0) != 0) {
            return std::string(Format) + " refusal does not name the files: " + Ours.error();
        }
        return "";
    }
    if (Ours.value() != *Model) return std::string(Format) + " result differs from the model's";
    return "";
}

// The same patch applied to a copy of Source with a copier header in front (when Source's size
// makes that copy a headered file): it must give the header, byte for byte, then Expected, or
// be refused when Expected is empty.
std::string CheckWithHeader(bool Bps, std::span<const uint8_t> Source,
                            std::span<const uint8_t> Patch,
                            const std::optional<std::vector<uint8_t>>& Expected) {
    if (Source.empty() || Source.size() % 1024 != 0) return "";
    std::vector<uint8_t> File(512);
    for (size_t k = 0; k < File.size(); ++k) File[k] = static_cast<uint8_t>(k * 7 + 1);
    std::vector<uint8_t> Wanted = File;
    File.insert(File.end(), Source.begin(), Source.end());
    const int64_t FileCap = TargetCap + 512;
    Result<TRomPatchResult> Ours = Bps ? ApplyBpsToRomFile(File, Patch, false, FileCap, Names)
                                       : ApplyIpsToRomFile(File, Patch, false, FileCap, Names);
    const char* Format = Bps ? "BPS" : "IPS";
    if (Ours.ok() != Expected.has_value()) {
        return std::string(Format) + " patch on a headered copy: " +
               (Ours ? "accepted, the bare source's refused" : "refused: " + Ours.error());
    }
    if (!Ours) return "";
    Wanted.insert(Wanted.end(), Expected->begin(), Expected->end());
    if (Ours.value().Output != Wanted || Ours.value().KeptHeaderBytes != 512) {
        return std::string(Format) + " patch on a headered copy does not keep the header";
    }
    return "";
}

std::string CheckOutsidePatch(TPatchMode Mode, uint8_t Flags, TReader& In) {
    const size_t SourceSize = In.Word() % 4097;
    const std::span<const uint8_t> Source = In.Take(SourceSize);
    std::vector<uint8_t> Patch;
    // A magic of its own when asked, so that arbitrary bytes are read as records or actions.
    if (Flags & 1) {
        const char* Magic = Mode == ApplyBps ? "BPS1" : "PATCH";
        Patch.assign(Magic, Magic + std::strlen(Magic));
    }
    const std::span<const uint8_t> Rest = In.Rest();
    Patch.insert(Patch.end(), Rest.begin(), Rest.end());
    if (Mode == ApplyBps) {
        if (Flags & 2) SealBps(Patch, Source, (Flags & 4) != 0);
        Result<TBpsResult> Ours = ApplyBpsPatch(Source, Patch, TargetCap, Names);
        Result<std::vector<uint8_t>> Target =
            Ours ? Result<std::vector<uint8_t>>(Ours.value().Target)
                 : Result<std::vector<uint8_t>>(Ours.failure());
        const std::optional<std::vector<uint8_t>> Model = ModelApplyBps(Source, Patch, TargetCap);
        if (std::string Problem = Compare("BPS", Target, Model); !Problem.empty()) return Problem;
        return CheckWithHeader(true, Source, Patch, Model);
    }
    const std::optional<std::vector<uint8_t>> Model = ModelApplyIps(Source, Patch, TargetCap);
    if (std::string Problem = Compare("IPS", ApplyIpsPatch(Source, Patch, TargetCap, Names), Model);
        !Problem.empty()) {
        return Problem;
    }
    return CheckWithHeader(false, Source, Patch, Model);
}

// A source and a target made from it by the input's edits: bytes set, runs filled, stretches
// moved from elsewhere in the source, growth with zeros or other bytes, and cuts.
std::string CheckRoundTrip(TReader& In) {
    const size_t SourceSize = In.Word() % 8193;
    const uint8_t Filler = In.Byte();
    std::vector<uint8_t> Source(SourceSize, Filler);
    const std::span<const uint8_t> Seed = In.Take(In.Byte());
    for (size_t k = 0; k < SourceSize && !Seed.empty(); ++k) {
        if ((k / 7) % 3 != 0) Source[k] = static_cast<uint8_t>(Seed[k % Seed.size()] + k / 64);
    }
    std::vector<uint8_t> Target = Source;
    for (int Edits = In.Byte() % 9; Edits > 0; --Edits) {
        const uint8_t Kind = In.Byte() % 5;
        const size_t At = Target.empty() ? 0 : In.Word() % (Target.size() + 1);
        const size_t Length = In.Word() % 600;
        const size_t End = std::min(Target.size(), At + Length);
        if (Kind == 0) {
            for (size_t k = At; k < End; ++k) Target[k] = In.Byte();
        } else if (Kind == 1) {
            std::fill(Target.begin() + At, Target.begin() + End, In.Byte());
        } else if (Kind == 2 && !Source.empty()) {
            const size_t From = In.Word() % Source.size();
            for (size_t k = At; k < End; ++k) Target[k] = Source[(From + k - At) % Source.size()];
        } else if (Kind == 3) {
            const size_t Times = In.Byte() % 8;
            Target.resize(Target.size() + Length * Times, In.Byte());
        } else {
            Target.resize(At);
        }
    }
    const std::string Note(reinterpret_cast<const char*>(Seed.data()), Seed.size() % 5);

    const std::vector<uint8_t> Bps = CreateBpsPatch(Source, Target, Note);
    Result<TBpsResult> Applied = ApplyBpsPatch(Source, Bps, TargetCap, Names);
    if (!Applied) return "our BPS patch is refused: " + Applied.error();
    if (Applied.value().Target != Target) return "our BPS patch does not make the target";
    if (Applied.value().Metadata != Note) return "our BPS patch loses its note";
    std::optional<std::vector<uint8_t>> Model = ModelApplyBps(Source, Bps, TargetCap);
    if (!Model || *Model != Target) return "the model does not read our BPS patch as the target";
    if (std::string Problem = CheckWithHeader(true, Source, Bps, Target); !Problem.empty()) {
        return Problem;
    }

    Result<std::vector<uint8_t>> Ips = CreateIpsPatch(Source, Target, "source.smc", "target.smc");
    if (Target.size() < Source.size()) {
        return Ips ? "an IPS patch was made for a shorter target" : "";
    }
    if (!Ips) return "no IPS patch for a target it can describe: " + Ips.error();
    std::optional<std::vector<uint8_t>> IpsModel = ModelApplyIps(Source, Ips.value(), TargetCap);
    if (!IpsModel || *IpsModel != Target) {
        return "the model does not read our IPS patch as the target";
    }
    Result<std::vector<uint8_t>> IpsApplied = ApplyIpsPatch(Source, Ips.value(), TargetCap, Names);
    if (!IpsApplied || IpsApplied.value() != Target)
        return "our IPS patch does not make the target";
    return CheckWithHeader(false, Source, Ips.value(), Target);
}

}  // namespace

std::string CheckPatch(std::span<const uint8_t> Input) {
    TReader In{Input};
    const uint8_t Choice = In.Byte();
    const auto Mode = static_cast<TPatchMode>(Choice % PatchModes);
    if (Mode == RoundTrip) return CheckRoundTrip(In);
    return CheckOutsidePatch(Mode, static_cast<uint8_t>(Choice / PatchModes), In);
}

std::vector<std::vector<uint8_t>> PatchSeedInputs() {
    std::vector<std::vector<uint8_t>> Seeds;
    // Outside patches: ones our writers make for a small edit, as they are and with their magic
    // taken off (flag 1 puts it back).
    std::vector<uint8_t> Source(300);
    for (size_t k = 0; k < Source.size(); ++k) Source[k] = static_cast<uint8_t>(k * 13);
    std::vector<uint8_t> Target = Source;
    std::fill(Target.begin() + 40, Target.begin() + 90, 0x00);
    std::copy(Source.begin(), Source.begin() + 60, Target.begin() + 200);
    Target.resize(400, 0x00);
    auto Outside = [&](uint8_t Choice, const std::vector<uint8_t>& Patch, size_t Skip) {
        std::vector<uint8_t> Seed = {Choice, static_cast<uint8_t>(Source.size()),
                                     static_cast<uint8_t>(Source.size() >> 8)};
        Seed.insert(Seed.end(), Source.begin(), Source.end());
        Seed.insert(Seed.end(), Patch.begin() + Skip, Patch.end());
        Seeds.push_back(Seed);
    };
    const std::vector<uint8_t> Bps = CreateBpsPatch(Source, Target, "seed");
    const std::vector<uint8_t> Ips = CreateIpsPatch(Source, Target, "s", "t").value();
    Outside(ApplyBps, Bps, 0);
    Outside(ApplyBps + PatchModes * 1, Bps, 4);
    Outside(ApplyBps + PatchModes * 2, Bps, 0);
    Outside(ApplyBps + PatchModes * 7, Bps, 4);
    Outside(ApplyIps, Ips, 0);
    Outside(ApplyIps + PatchModes * 1, Ips, 5);
    // Round trips: edits of each kind.
    Seeds.push_back({RoundTrip, 0x00, 0x10, 0x00, 4, 1, 2, 3, 4, 3, 0, 0x10, 0, 20, 0, 9, 8, 7});
    Seeds.push_back({RoundTrip, 0x00, 0x08, 0x5A, 0, 2, 1, 0x00, 0x02, 0x40, 0, 0xAA, 3, 0, 0, 0x00,
                     0x02, 3, 0x00});
    Seeds.push_back({RoundTrip, 0x00, 0x20, 0x00, 8,    1,    2,    3,    4, 5,    6,    7, 8,
                     3,         2,    0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 4, 0x00, 0x08, 0, 0});
    return Seeds;
}

}  // namespace vormel::fuzz
