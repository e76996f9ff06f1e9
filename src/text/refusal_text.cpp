#include "text/refusal_text.h"

#include <array>

namespace vormel {

namespace {

constexpr std::array Closings = {TRefusalKind::NothingWritten, TRefusalKind::FileUnchanged,
                                 TRefusalKind::NothingLoaded};

// The problem without the closing sentence of Kind at its end (of any kind for a plain refusal,
// which then takes that kind).
std::string_view SplitClosing(std::string_view Problem, TRefusalKind& Kind) {
    for (TRefusalKind Said : Closings) {
        if (Kind != TRefusalKind::Plain && Said != Kind) continue;
        const std::string_view Sentence = ClosingSentence(Said);
        if (Problem.size() > Sentence.size() && Problem.ends_with(Sentence) &&
            Problem[Problem.size() - Sentence.size() - 1] == ' ') {
            if (Kind == TRefusalKind::Plain) Kind = Said;
            return Problem.substr(0, Problem.size() - Sentence.size() - 1);
        }
    }
    return Problem;
}

void AppendSentence(std::string& Text, std::string_view Sentence) {
    if (Sentence.empty()) return;
    if (!Text.empty()) Text.push_back(' ');
    Text.append(Sentence);
}

}  // namespace

std::string_view ClosingSentence(TRefusalKind Kind) {
    switch (Kind) {
        case TRefusalKind::NothingWritten:
            return "Nothing was written.";
        case TRefusalKind::FileUnchanged:
            return "The file is unchanged.";
        case TRefusalKind::NothingLoaded:
            return "Nothing was loaded.";
        case TRefusalKind::Plain:
            break;
    }
    return {};
}

Error ClosingTakenOut(const Error& Refusal) {
    Error Taken = Refusal;
    Taken.Message = std::string(SplitClosing(Refusal.Message, Taken.Kind));
    return Taken;
}

std::string RefusalText(const Error& Refusal) {
    const Error Parts = ClosingTakenOut(Refusal);
    std::string Text = Parts.Message;
    // A hint of lines of its own goes under the whole message, which its first line says.
    const bool HintBelow = Parts.Hint.starts_with('\n');
    if (!HintBelow) AppendSentence(Text, Parts.Hint);
    AppendSentence(Text, ClosingSentence(Parts.Kind));
    if (HintBelow) Text.append(Parts.Hint);
    return Text;
}

}  // namespace vormel
