// The check of the cells harness: the clipboard text of a block of cells, read by CellsFromText,
// against a reader of the form written out on its own.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "session/cell_text.h"

namespace vormel::fuzz {

namespace {

// What clipboards may do to the text, undone: CR LF becomes LF, a last line without its ending
// gets one, and the entries' digits are upper case.
std::string Normalised(std::string_view Text) {
    std::string Plain;
    for (size_t k = 0; k < Text.size(); ++k) {
        if (Text[k] == '\r' && k + 1 < Text.size() && Text[k + 1] == '\n') continue;
        Plain += Text[k];
    }
    if (!Plain.empty() && Plain.back() != '\n') Plain += '\n';
    const size_t FirstLineEnd = Plain.find('\n');
    for (size_t k = FirstLineEnd; k < Plain.size(); ++k) {
        Plain[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(Plain[k])));
    }
    return Plain;
}

bool IsCount(const std::string& Text, int Max) {
    if (Text.empty() || Text.size() > 3 || Text[0] == '0') return false;
    for (char C : Text) {
        if (!std::isdigit(static_cast<unsigned char>(C))) return false;
    }
    return std::stoi(Text) <= Max;
}

// The form as its description says it, on normalised text: the header with two counts, then
// exactly H lines of W entries of four upper-case hexadecimal digits, one space apart.
bool ModelAccepts(const std::string& Text, size_t Length) {
    if (Length > MaxCellTextLength || Text.empty()) return false;
    std::vector<std::string> Lines;
    for (size_t Start = 0; Start < Text.size();) {
        const size_t End = Text.find('\n', Start);
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    const std::string& Header = Lines[0];
    const std::string Prefix = "vormel-cells ";
    if (Header.compare(0, Prefix.size(), Prefix) != 0) return false;
    const size_t Space = Header.find(' ', Prefix.size());
    if (Space == std::string::npos) return false;
    const std::string Width = Header.substr(Prefix.size(), Space - Prefix.size());
    const std::string Height = Header.substr(Space + 1);
    if (!IsCount(Width, MapColumns) || !IsCount(Height, MapRows)) return false;
    const size_t W = std::stoul(Width), H = std::stoul(Height);
    if (Lines.size() != H + 1) return false;
    for (size_t Row = 1; Row <= H; ++Row) {
        const std::string& Line = Lines[Row];
        if (Line.size() != 5 * W - 1) return false;
        for (size_t k = 0; k < Line.size(); ++k) {
            const bool Ok = k % 5 == 4 ? Line[k] == ' '
                                       : std::isxdigit(static_cast<unsigned char>(Line[k])) &&
                                             !std::islower(static_cast<unsigned char>(Line[k]));
            if (!Ok) return false;
        }
    }
    return true;
}

}  // namespace

std::string CheckCellText(std::span<const uint8_t> Input) {
    const std::string_view Text(reinterpret_cast<const char*>(Input.data()), Input.size());
    Result<TBrush> Read = CellsFromText(Text);
    const std::string Plain = Input.size() > MaxCellTextLength ? std::string() : Normalised(Text);
    const bool Expected = ModelAccepts(Plain, Input.size());
    if (!Read) {
        if (Expected) return "text of the form refused: " + Read.error();
        if (Read.error().rfind("The clipboard does not hold a block of cells", 0) != 0) {
            return "a refusal that does not say what the clipboard holds: " + Read.error();
        }
        return "";
    }
    if (!Expected) return "text outside the form accepted";
    const std::string Written = CellsToText(Read.value());
    if (Written != Plain) return "the block written again differs from the text read";
    return "";
}

std::vector<std::vector<uint8_t>> CellTextSeedInputs() {
    const std::string Texts[] = {
        "vormel-cells 1 1\n0000\n",
        "vormel-cells 2 2\n1C75 0000\nFFFF 400A\n",
        "vormel-cells 2 2\r\n1c75 0000\r\nffff 400a",
        "vormel-cells 3 1\n0000  0000\n",
        "vormel-cells 32 1\n" + std::string(159, '0') + "\n",
        "vormel-cells 1 256\n",
    };
    std::vector<std::vector<uint8_t>> Seeds;
    for (const std::string& Text : Texts) Seeds.emplace_back(Text.begin(), Text.end());
    return Seeds;
}

}  // namespace vormel::fuzz
