#include "text/refusal_text.h"

namespace vormel {

namespace {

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

std::string RefusalText(const Error& Refusal) {
    std::string Text = Refusal.Message;
    // A hint of lines of its own goes under the whole message, which its first line says.
    const bool HintBelow = Refusal.Hint.starts_with('\n');
    if (!HintBelow) AppendSentence(Text, Refusal.Hint);
    AppendSentence(Text, ClosingSentence(Refusal.Kind));
    if (HintBelow) Text.append(Refusal.Hint);
    return Text;
}

}  // namespace vormel
