#include "text/nothing_written.h"

namespace vormel {

const std::string_view NothingWrittenEnding = " Nothing was written.";

std::string NothingWrittenBut(std::string_view Message, std::string_view Override) {
    std::string Text(Message);
    Text.append(NothingWrittenEnding.substr(0, NothingWrittenEnding.size() - 1));
    Text.append("; ");
    Text.append(Override);
    return Text;
}

bool EndsNothingWritten(std::string_view Message) {
    return Message.ends_with(NothingWrittenEnding);
}

}  // namespace vormel
