// Blocks of cells as clipboard text: what copy writes, what paste takes and what it refuses.
#include "session/cell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vormel {
namespace {

// The cells run row by row, each as high byte, then low byte. Among them are both extremes, 0000
// and FFFF, and 0A, which needs its leading zero and a letter digit.
TBrush TwoByTwo() { return TBrush(2, 2, {{0x1C, 0x75}, {0x00, 0x00}, {0xFF, 0xFF}, {0x40, 0x0A}}); }

// A block of the given size as text, every entry "0A0B", with Ending after every line.
std::string Uniform(int Width, int Height, const std::string& Ending = "\n") {
    // The ending goes before every row and once after the last, so each line, the header too, has
    // exactly one. Uniform(2, 1) gives "vormel-cells 2 1", then "0A0B 0A0B". Sizes are not
    // checked, which lets the refusal test ask for blocks larger than the map.
    std::string Text = "vormel-cells " + std::to_string(Width) + " " + std::to_string(Height);
    for (int Row = 0; Row < Height; ++Row) {
        Text += Ending;
        for (int Col = 0; Col < Width; ++Col) Text += Col == 0 ? "0A0B" : " 0A0B";
    }
    return Text + Ending;
}

TEST(CellText, CopyWritesTheHeaderAndTheHighThenLowByteOfEachCell) {
    EXPECT_EQ(CellsToText(TwoByTwo()), "vormel-cells 2 2\n1C75 0000\nFFFF 400A\n");
    // A default brush is a single cell of two zero bytes, so even that has a text form.
    EXPECT_EQ(CellsToText(TBrush()), "vormel-cells 1 1\n0000\n");
}

TEST(CellText, PasteTakesWhatClipboardsMakeOfTheText) {
    const std::string Written = CellsToText(TwoByTwo());
    struct Case {
        const char* Name;
        std::string Text;
    };
    // These differ in line endings and letter case alone, so one expected block serves them all.
    const Case Cases[] = {
        {"as written", Written},
        {"without the last line ending", Written.substr(0, Written.size() - 1)},
        {"CR LF line endings", "vormel-cells 2 2\r\n1C75 0000\r\nFFFF 400A\r\n"},
        {"CR LF, none at the end", "vormel-cells 2 2\r\n1C75 0000\r\nFFFF 400A"},
        {"lower-case digits", "vormel-cells 2 2\n1c75 0000\nffff 400a\n"},
    };
    for (const Case& C : Cases) {
        Result<TBrush> Read = CellsFromText(C.Text);
        ASSERT_TRUE(Read) << C.Name << ": " << Read.error();
        EXPECT_EQ(Read.value(), TwoByTwo()) << C.Name;
    }
}

TEST(CellText, TheLargestBlockIsTheMap) {
    // Both endings are tried because CR LF makes the longest valid text: 21 characters of header
    // and 256 lines of 161, together 41,237, against 40,980 with LF alone. A limit reckoned from
    // LF would refuse a full map pasted with CR LF.
    for (const std::string& Ending : {std::string("\n"), std::string("\r\n")}) {
        const std::string Text = Uniform(MaxBrushWidth, MaxBrushHeight, Ending);
        EXPECT_LE(Text.size(), MaxCellTextLength);
        Result<TBrush> Read = CellsFromText(Text);
        ASSERT_TRUE(Read) << Read.error();
        EXPECT_EQ(Read.value().Width(), 32);
        EXPECT_EQ(Read.value().Height(), 256);
        // The last cell of the last row shows that the text was read to its end.
        EXPECT_EQ(Read.value().At(31, 255), (TBrushCell{0x0A, 0x0B}));
    }
}

TEST(CellText, TextInAnyOtherFormIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* Name;
        std::string Text;
        const char* Reason;  // the message's end
    };
    // Several texts are wrong in more than one way, and the reason shows which check comes first:
    // "width 0" also has an empty line of entries, yet is refused for its counts. A blank line at
    // the end counts as one more line of entries. A CR without LF ends no line; if it did, "a CR
    // alone" would be a valid block of one cell.
    const Case Cases[] = {
        {"empty", "", "it is empty."},
        {"another program's text", "hello world\n", "the first line is not \"vormel-cells W H\"."},
        {"another header", "Vormel-cells 1 1\n0000\n", "the first line is not"},
        {"no height", "vormel-cells 1\n0000\n", "the first line is not"},
        {"two spaces in the header", "vormel-cells  1 1\n0000\n", "are not whole numbers"},
        {"a third count", "vormel-cells 1 1 1\n0000\n", "are not whole numbers"},
        {"width 0", "vormel-cells 0 1\n\n", "are not whole numbers from 1 to 32"},
        {"wider than the map", Uniform(33, 1), "are not whole numbers from 1 to 32"},
        {"taller than the map", Uniform(1, 257), "and from 1 to 256 (the map's size)."},
        {"a leading zero", "vormel-cells 01 1\n0000\n", "are not whole numbers"},
        {"a sign", "vormel-cells +1 1\n0000\n", "are not whole numbers"},
        {"a line short", "vormel-cells 1 2\n0000\n", "it has 1 lines of entries, not 2."},
        {"a line more", "vormel-cells 1 1\n0000\n0000\n", "it has 2 lines of entries, not 1."},
        {"a blank line at the end", "vormel-cells 1 1\n0000\n\n", "it has 2 lines of entries"},
        {"an entry short", "vormel-cells 3 1\n0000 0000\n", "line 2 holds 2 entries, not 3."},
        {"an entry more", "vormel-cells 2 1\n0000 0000 0000\n", "line 2 holds more than 2"},
        {"two spaces", "vormel-cells 2 1\n0000  0000\n", "line 2 has a space too many."},
        {"a trailing space", "vormel-cells 1 1\n0000 \n", "line 2 has a space too many."},
        {"a leading space", "vormel-cells 1 1\n 0000\n", "line 2 has a space too many."},
        {"an empty line of entries", "vormel-cells 1 2\n0000\n\n", "line 3 is empty."},
        {"a tab", "vormel-cells 2 1\n0000\t0000\n", "line 2, entry 1 is not four"},
        {"three digits", "vormel-cells 1 1\n000\n", "line 2, entry 1 is not four hexadecimal"},
        {"five digits", "vormel-cells 2 1\n0000 00000\n", "line 2, entry 2 is not four"},
        {"not hexadecimal", "vormel-cells 1 1\n12G4\n", "line 2, entry 1 is not four"},
        {"a CR alone", "vormel-cells 1 1\r0000\n", "the first line"},
        {"too long to read", std::string(MaxCellTextLength + 1, 'x'),
         "characters long, longer than any block of the map's size."},
    };
    for (const Case& C : Cases) {
        Result<TBrush> Read = CellsFromText(C.Text);
        ASSERT_FALSE(Read) << C.Name;
        const std::string& Message = Read.error();
        // Every refusal opens with the same words, whatever the reason after them.
        EXPECT_EQ(Message.rfind("The clipboard does not hold a block of cells", 0), 0u) << Message;
        // Many reasons in the table are cut short, so each is looked for anywhere in the message
        // instead of being compared with its end.
        EXPECT_NE(Message.find(C.Reason), std::string::npos) << C.Name << ": " << Message;
    }
}

}  // namespace
}  // namespace vormel
