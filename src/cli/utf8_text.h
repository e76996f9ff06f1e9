#pragma once
// Text from outside (file names, the note stored in a patch) checked and cleaned for where it goes:
// a terminal, or an XML file. Such text is bytes that are not always well-formed UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace vormel {

// The length of the well-formed UTF-8 sequence at Text[At], or 0 when the byte there starts
// none (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF or a cut
// sequence).
size_t Utf8SequenceLength(std::string_view Text, size_t At);

// Whether Text is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view Text);

// Text as it may be shown on a terminal: every byte that is no part of a well-formed sequence
// becomes U+FFFD, and every character that would move the cursor, change the terminal's state or
// reorder the text around it becomes '?': the C0 controls but the line feed, DEL, the C1
// controls (U+0080 to U+009F) and the bidi controls (U+202A to U+202E, U+2066 to U+2069).
std::string TerminalText(std::string_view Text);

// Whether an XML 1.0 document can hold Text: well-formed UTF-8 of only the characters XML 1.0
// allows (tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 up).
bool XmlCanCarry(std::string_view Text);

}  // namespace vormel
