#pragma once
// The standard descriptors of a command-line program, made safe at its start: a closed one is
// filled so that no file the program opens takes its number, and a write that cannot be done (a
// closed pipe, a file-size limit) fails with an error the program reports instead of ending it
// by a signal, so that its exit status says what happened.

namespace vormel {

// A closed standard descriptor (0, 1, 2) gets the null device opened read-only, so that output
// to it still fails and is reported as such. Writes to a pipe whose reader is gone fail with
// EPIPE, writes past the file-size limit with EFBIG. Call once, first thing in main.
void PrepareStandardStreams();

}  // namespace vormel
