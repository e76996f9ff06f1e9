/*
 * Turns the text of a tile layer into a list of GIDs, or into an error worded for the user. CSV
 * text is scanned once, number by number. Base64 text is stripped of blanks, decoded strictly,
 * inflated when a compression is named, and joined into 32-bit words by GidsOfBytes. No state is
 * kept between calls, and both paths compare the count with Cells before returning, so a
 * successful result holds exactly that many GIDs.
 */
#include "exchange/layer_data.h"

#include <zlib.h>

#include <QByteArray>
#include <string>

#include "text/count_format.h"

namespace vormel {

namespace {

bool IsSeparator(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

// Inflates Packed (zlib or gzip header as WindowBits says) into exactly Wanted bytes.
Result<std::vector<uint8_t>> Inflate(const QByteArray& Packed, int WindowBits, size_t Wanted,
                                     std::string_view Compression) {
    const std::string Name(Compression);
    std::vector<uint8_t> Out(Wanted + 1);  // one byte more shows data past the layer's end
    z_stream Stream{};
    if (inflateInit2(&Stream, WindowBits) != Z_OK) {
        return Error{"the " + Name + " decompressor could not start"};
    }
    // zlib's input pointer is not const, but inflate only reads through it, so Packed stays
    // unchanged.
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data()));
    Stream.avail_in = static_cast<uInt>(Packed.size());
    Stream.next_out = Out.data();
    Stream.avail_out = static_cast<uInt>(Out.size());
    // The whole input and output are handed over at once, so a single call with Z_FINISH suffices.
    // Z_STREAM_END means the stream reached its end and its checksum matched; a full buffer or
    // missing input gives another code.
    const int Code = inflate(&Stream, Z_FINISH);
    const size_t Produced = Out.size() - Stream.avail_out;
    inflateEnd(&Stream);
    if (Code != Z_STREAM_END) {
        if (Produced > Wanted)
            return Error{"the layer's " + Name + " data holds more than its cells"};
        return Error{"the layer's " + Name + " data is damaged or cut short"};
    }
    // A stream that ends properly may still be shorter than Wanted, or longer by the one spare
    // byte. Out keeps that real length, and the size check in GidsOfBytes refuses it.
    Out.resize(Produced);
    return Out;
}

Result<std::vector<uint32_t>> GidsOfBytes(const std::vector<uint8_t>& Bytes, size_t Cells) {
    if (Bytes.size() != 4 * Cells) {
        return Error{"the layer's data holds " + std::to_string(Bytes.size()) + " bytes, not the " +
                     std::to_string(4 * Cells) + " of its " + std::to_string(Cells) + " cells"};
    }
    std::vector<uint32_t> Gids(Cells);
    for (size_t I = 0; I < Cells; ++I) {
        // The bytes 01 04 00 80 give 0x80000401. Widening to uint32_t before the shift matters: a
        // plain uint8_t would become a signed int, and 0x80 << 24 does not fit in one.
        Gids[I] = uint32_t{Bytes[4 * I]} | uint32_t{Bytes[4 * I + 1]} << 8 |
                  uint32_t{Bytes[4 * I + 2]} << 16 | uint32_t{Bytes[4 * I + 3]} << 24;
    }
    return Gids;
}

}  // namespace

Result<std::vector<uint32_t>> ParseCsvGids(std::string_view Text, size_t Cells) {
    std::vector<uint32_t> Gids;
    Gids.reserve(Cells);
    size_t At = 0;
    auto SkipSeparators = [&] {
        while (At < Text.size() && IsSeparator(Text[At])) ++At;
    };
    // Text of blanks alone ends here, skips the loop and is refused by the count check at the end,
    // unless Cells is 0.
    SkipSeparators();
    while (At < Text.size()) {
        if (Text[At] < '0' || Text[At] > '9') {
            return Error{"the layer's CSV data has " + std::string(1, Text[At]) +
                         " where the GID of cell " + std::to_string(Gids.size()) + " should be"};
        }
        uint64_t Value = 0;
        while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9') {
            Value = 10 * Value + static_cast<uint64_t>(Text[At++] - '0');
            // Checked after each digit, so Value is at most 10 * 0xFFFFFFFF + 9 here and cannot
            // wrap in 64 bits, however many digits follow.
            if (Value > 0xFFFFFFFFu) {
                return Error{"the layer's CSV data has a GID above 4,294,967,295 in cell " +
                             std::to_string(Gids.size())};
            }
        }
        // Tested before the push, so surplus numbers stop the scan at once and Gids stays within
        // its reserved size.
        if (Gids.size() == Cells) {
            return Error{"the layer's CSV data holds more than its " + FormatCount(Cells) +
                         " cells"};
        }
        Gids.push_back(static_cast<uint32_t>(Value));
        SkipSeparators();
        if (At < Text.size()) {
            // A blank alone does not separate two numbers: "1 2" is refused at the 2, after cell
            // 0. In "1,,2" the second comma reaches the digit test above and is reported for cell
            // 1.
            if (Text[At] != ',') {
                return Error{"the layer's CSV data has " + std::string(1, Text[At]) +
                             " after the GID of cell " + std::to_string(Gids.size() - 1)};
            }
            ++At;
            SkipSeparators();
            if (At == Text.size()) return Error{"the layer's CSV data ends in a comma"};
        }
    }
    if (Gids.size() != Cells) {
        return Error{"the layer's CSV data holds " + FormatCount(Gids.size()) +
                     " cells instead of " + FormatCount(Cells)};
    }
    return Gids;
}

Result<std::vector<uint32_t>> DecodeBase64Gids(std::string_view Text, std::string_view Compression,
                                               size_t Cells) {
    if (!Compression.empty() && Compression != "zlib" && Compression != "gzip") {
        std::string Name(Compression);
        if (Compression == "zstd") {
            return Error{
                "the layer's data is compressed with zstd, which vormel-map does not "
                "read; choose zlib, gzip or no compression in Tiled's map properties"};
        }
        return Error{"the layer's data uses the compression \"" + Name +
                     "\", which Tiled does not write"};
    }
    // Tiled puts line breaks and spaces around the text; base64 itself has none.
    QByteArray Clean;
    Clean.reserve(static_cast<qsizetype>(Text.size()));
    for (char C : Text) {
        if (!IsSeparator(C)) Clean.append(C);
    }
    // Without the abort flag Qt skips characters that are not base64, and a damaged text would
    // decode to shifted bytes. The flag also rejects blanks, hence the copy without them.
    const auto Decoded =
        QByteArray::fromBase64Encoding(Clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!Decoded) return Error{"the layer's base64 data is not valid base64"};
    const QByteArray& Packed = *Decoded;
    if (Compression.empty()) {
        return GidsOfBytes(std::vector<uint8_t>(Packed.begin(), Packed.end()), Cells);
    }
    // MAX_WBITS makes zlib expect a zlib header, and adding 16 makes it expect a gzip header
    // instead.
    Result<std::vector<uint8_t>> Bytes =
        Inflate(Packed, Compression == "zlib" ? MAX_WBITS : MAX_WBITS + 16, 4 * Cells, Compression);
    if (!Bytes) return Bytes.failure();
    return GidsOfBytes(Bytes.value(), Cells);
}

}  // namespace vormel
