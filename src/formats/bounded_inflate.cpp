/*
 * Inflates one zlib or gzip stream into a buffer that grows on demand and stops at a caller-given
 * cap. The loop feeds input and output to zlib in pieces, and the verdict is reached only after
 * the decompressor has been released.
 */
#include "formats/bounded_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "text/count_format.h"

namespace vormel {

Result<std::vector<uint8_t>> InflateBounded(std::span<const uint8_t> Packed, TPackedForm Form,
                                            size_t MaxBytes) {
    z_stream Stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; plain 15 expects a
    // zlib header.
    const int WindowBits = Form == TPackedForm::Gzip ? 15 + 16 : 15;
    if (inflateInit2(&Stream, WindowBits) != Z_OK) {
        return Error{"the decompressor could not start"};
    }
    // One byte past the cap shows a stream that holds more.
    std::vector<uint8_t> Out(std::min<size_t>(MaxBytes + 1, 1 << 20));
    size_t Produced = 0;
    const uInt Chunk = std::numeric_limits<uInt>::max();
    int Code = Z_OK;
    size_t Consumed = 0;
    while (Code == Z_OK) {
        if (Produced == Out.size()) {
            if (Out.size() > MaxBytes) break;
            // With a MaxBytes of 3,000,000 the buffer goes from 1,048,576 to 2,097,152 to
            // 3,000,001 bytes.
            Out.resize(std::min(MaxBytes + 1, 2 * Out.size()));
        }
        if (Stream.avail_in == 0 && Consumed < Packed.size()) {
            // zlib counts available bytes in a uInt, so a larger span is handed over in several
            // pieces.
            const size_t Take = std::min<size_t>(Packed.size() - Consumed, Chunk);
            Stream.next_in = const_cast<Bytef*>(Packed.data() + Consumed);
            Stream.avail_in = static_cast<uInt>(Take);
            Consumed += Take;
        }
        const size_t Room = std::min<size_t>(Out.size() - Produced, Chunk);
        Stream.next_out = Out.data() + Produced;
        Stream.avail_out = static_cast<uInt>(Room);
        Code = inflate(&Stream, Z_NO_FLUSH);
        Produced += Room - Stream.avail_out;
        // No progress with all input given: the stream is cut short.
        if (Code == Z_BUF_ERROR && Stream.avail_in == 0 && Consumed == Packed.size()) break;
        if (Code == Z_BUF_ERROR) Code = Z_OK;
    }
    inflateEnd(&Stream);
    // Tested before Code, because leaving the loop at the cap keeps Code at Z_OK, which the next
    // check would report as damage.
    if (Produced > MaxBytes) {
        return Error{"it inflates to more than " + FormatCount(MaxBytes) + " bytes"};
    }
    if (Code != Z_STREAM_END) return Error{"its compressed data is damaged or cut short"};
    Out.resize(Produced);
    return Out;
}

}  // namespace vormel
