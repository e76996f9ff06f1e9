// The palette box's text-to-number rule, by its table of examples and the edges around it.

#include "session/palette_number.h"

#include <QTest>

class PaletteNumberTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("palette");  // the low 8 bits an entry uses
        const struct {
            const char* Text;
            int Result;
            int Palette;
        } Cases[] = {
            {"7", 7, 7},
            {"", 0, 0},
            {"abc", 0, 0},
            {"12abc", 12, 12},
            {"7 ", 7, 7},
            {" 5", 5, 5},
            {"-1", -1, 255},
            {"-3x", 3, 3},
            {"+4", 4, 4},
            {"$1F", 31, 31},
            {"300", 300, 44},
            {"$1f", 31, 31},
            {"$", 0, 0},
            {"$1G", 1, 1},
            {"-", 0, 0},
            {"   ", 0, 0},
            {"-$1", 0, 0},
            {"\t5", 0, 0},
            {"  -12", -12, 244},
            {"- 1", 0, 0},
            {"007", 7, 7},
            {"$FFFFFFFF", -1, 255},
            // Wider than 32 bits: the value wraps, so the low 8 bits are the typed number's.
            {"4294967340", 44, 44},
            {"-4294967297", -1, 255},
            {"$1000000FF", 255, 255},
        };
        for (const auto& Case : Cases) {
            QTest::newRow(Case.Text[0] ? Case.Text : "empty")
                << QString::fromUtf8(Case.Text) << Case.Result << Case.Palette;
        }
    }

    void parses() {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(int, palette);
        int32_t Value = vormel::ParsePaletteNumber(text.toStdString());
        QCOMPARE(Value, result);
        QCOMPARE(static_cast<int>(static_cast<uint8_t>(Value)), palette);
    }
};

QTEST_APPLESS_MAIN(PaletteNumberTest)
#include "palette_number_test.moc"
