/*
 * Builds a message whose "Nothing was written" sentence runs on into the overriding option.
 */
#include "text/nothing_written.h"

namespace vormel {

std::string NothingWrittenBut(std::string_view Message, std::string_view Override) {
    std::string Text(Message);
    Text.append(" Nothing was written; ");
    Text.append(Override);
    return Text;
}

}  // namespace vormel
