#include <algorithm>
#include <cctype>
#include <string_view>

#include "io/shell_word.h"

namespace vormel {

namespace {

// Characters that no shell treats specially, so a name made only of them needs no quotes.
bool ShellSafe(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) ||
           std::string_view("_./+-,:@%=").find(C) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(const std::string& Name) {
    std::string Word = !Name.empty() && Name[0] == '-' ? "./" + Name : Name;
    if (!Word.empty() && std::all_of(Word.begin(), Word.end(), ShellSafe)) return Word;
    std::string Quoted = "'";
    for (char C : Word) {
        if (C == '\'') {
            Quoted += "'\\''";
        } else {
            Quoted += C;
        }
    }
    return Quoted + "'";
}

std::string DollarWordToType(const std::string& Text) { return "'" + Text + "'"; }

}  // namespace vormel
