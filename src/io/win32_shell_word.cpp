#include <algorithm>
#include <cctype>
#include <string_view>

#include "io/shell_word.h"

namespace vormel {

namespace {

// Characters that neither the command prompt nor PowerShell treats specially; "\" is the
// folder separator there, no escape.
bool ShellSafe(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) ||
           std::string_view("_./\\+-:=").find(C) != std::string_view::npos;
}

}  // namespace

// Both shells take a word in double quotes as it is, spaces and apostrophes included; no Windows
// file name holds a double quote.
std::string ShellWord(const std::string& Name) {
    std::string Word = !Name.empty() && Name[0] == '-' ? ".\\" + Name : Name;
    if (!Word.empty() && std::all_of(Word.begin(), Word.end(), ShellSafe)) return Word;
    return "\"" + Word + "\"";
}

std::string DollarWordToType(const std::string& Text) {
    return Text + " in cmd, '" + Text + "' in PowerShell";
}

}  // namespace vormel
