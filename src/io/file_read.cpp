/*
 * Reads a file whole or only its start through a TReadableFile, and builds the refusals in which
 * the name shown to the user can differ from the name opened. The whole-file reads all end in
 * ReadWholeFileWithIdentity, which takes the file's identity, reads to the end, takes the identity
 * again and hands out bytes only when the two agree. ReadFileStart takes the identity once, for
 * the size alone, and so accepts a file that changes meanwhile.
 */
#include "io/file_read.h"

#include <algorithm>

#include "io/read_messages.h"
#include "io/readable_file.h"
#include "text/count_format.h"

namespace vormel {

namespace io {

Error TooLarge(const std::string& ShownName, int64_t Size, int64_t MaxBytes) {
    return Error{CannotOpenMessage(ShownName) + ": it is " +
                 FormatCount(static_cast<uint64_t>(Size)) + " bytes long, larger than the " +
                 FormatCount(static_cast<uint64_t>(MaxBytes)) + " bytes such a file may have."};
}

Error GrewPastCap(const std::string& ShownName, int64_t MaxBytes) {
    return Error{CannotOpenMessage(ShownName) + ": it grew past the " +
                 FormatCount(static_cast<uint64_t>(MaxBytes)) +
                 " bytes such a file may have while it was read."};
}

// Reason is appended as it stands, so it has to bring its own full stop. The same holds for
// CannotRead.
Error CannotOpen(const std::string& ShownName, const std::string& Reason) {
    return Error{CannotOpenMessage(ShownName) + ": " + Reason};
}

Error CannotRead(const std::string& ShownName, const std::string& Reason) {
    return Error{"Cannot read file " + ShownName + ": " + Reason};
}

Error NotRegular(const std::string& ShownName, const std::string& Kind) {
    return Error{CannotOpenMessage(ShownName) + ": it is " + Kind + ", not a regular file."};
}

}  // namespace io

std::string CannotOpenMessage(const std::string& FileName) {
    return "Cannot open file " + FileName;
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName, int64_t MaxBytes) {
    return ReadWholeFile(FileName, FileName, MaxBytes);
}

// Drops the identity but keeps its check: a file that changes during the read is refused here too.
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName,
                                           const std::string& ShownName, int64_t MaxBytes) {
    Result<TFileRead> Read = ReadWholeFileWithIdentity(FileName, ShownName, MaxBytes);
    if (!Read) return Read.failure();
    return std::move(Read.value().Bytes);
}

Status CheckWritable(const std::string& FileName) { return CheckWritable(FileName, FileName); }

// The successful open is the whole check; the opened file is dropped at once, so the answer holds
// only for that moment.
Status CheckWritable(const std::string& FileName, const std::string& ShownName) {
    Result<io::TReadableFile> Opened = io::TReadableFile::Open(FileName, ShownName, true);
    if (!Opened) return Opened.failure();
    return Ok{};
}

Result<TFileRead> ReadWholeFileWithIdentity(const std::string& FileName,
                                            const std::string& ShownName, int64_t MaxBytes) {
    Result<io::TReadableFile> Opened = io::TReadableFile::Open(FileName, ShownName);
    if (!Opened) return Opened.failure();
    io::TReadableFile& File = Opened.value();
    TFileIdentity Before;
    std::string Reason;
    if (!File.IdentityNow(Before, Reason)) return io::CannotRead(ShownName, Reason);
    // Must come before the buffer is allocated, since the size the system gives decides how much
    // memory is taken. A negative MaxBytes refuses even an empty file, so the cast to size_t
    // further down never sees one.
    if (Before.Size > MaxBytes) return io::TooLarge(ShownName, Before.Size, MaxBytes);
    std::vector<uint8_t> Bytes(static_cast<size_t>(Before.Size));
    size_t Done = 0;
    // Reads up to the size the system gave, then on into a side buffer until the end: the file
    // may have grown since, and the common case then costs one more read, not a reallocation.
    uint8_t Tail[65536];
    // For a file of 100 bytes, reads go into Bytes until Done is 100; the next goes to Tail and
    // normally returns 0, which ends the loop. If it returns 10 instead, Bytes grows to 110 and
    // Done follows, so Done equals Bytes.size() whenever Tail is in use.
    for (;;) {
        const bool Inside = Done < Bytes.size();
        uint8_t* Into = Inside ? Bytes.data() + Done : Tail;
        const size_t Room = Inside ? Bytes.size() - Done : sizeof Tail;
        const int64_t Got = File.ReadSome(Into, Room, Reason);
        if (Got < 0) return io::CannotRead(ShownName, Reason);
        if (Got == 0) break;
        if (!Inside) {
            if (Bytes.size() + static_cast<size_t>(Got) > static_cast<size_t>(MaxBytes)) {
                return io::GrewPastCap(ShownName, MaxBytes);
            }
            Bytes.insert(Bytes.end(), Tail, Tail + Got);
        }
        Done += static_cast<size_t>(Got);
    }
    // Cuts off the zero bytes left at the end when the file ended before the size first seen.
    Bytes.resize(Done);
    // Written while it was read, the bytes may be half old and half new.
    TFileIdentity After;
    if (!File.IdentityNow(After, Reason)) return io::CannotRead(ShownName, Reason);
    if (!(After == Before)) return io::CannotRead(ShownName, "it changed while it was read.");
    return TFileRead{std::move(Bytes), After};
}

Result<TFileStart> ReadFileStart(const std::string& FileName, const std::string& ShownName,
                                 size_t Count) {
    Result<io::TReadableFile> Opened = io::TReadableFile::Open(FileName, ShownName);
    if (!Opened) return Opened.failure();
    io::TReadableFile& File = Opened.value();
    TFileIdentity Info;
    std::string Reason;
    if (!File.IdentityNow(Info, Reason)) return io::CannotRead(ShownName, Reason);
    TFileStart Start;
    Start.Bytes.resize(Count);
    size_t Done = 0;
    while (Done < Count) {
        const int64_t Got = File.ReadSome(Start.Bytes.data() + Done, Count - Done, Reason);
        if (Got < 0) return io::CannotRead(ShownName, Reason);
        if (Got == 0) break;
        Done += static_cast<size_t>(Got);
    }
    // A file shorter than Count gives fewer bytes, not an error.
    Start.Bytes.resize(Done);
    // A file that shrank or grew while it was read is as long as what could be read of it.
    Start.FileSize = Done < Count ? static_cast<int64_t>(Done)
                                  : std::max<int64_t>(Info.Size, static_cast<int64_t>(Done));
    return Start;
}

}  // namespace vormel
