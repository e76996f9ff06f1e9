#pragma once
// TEditSession::Reported, shared by the session's parts (edit_session.cpp and the loads and
// saves of files): every public command runs inside it, so that the observers are told once,
// after the outermost command, of all it changed.

#include <type_traits>

#include "session/edit_session.h"

namespace vormel {

template <typename TCommand>
auto TEditSession::Reported(TCommand&& Command) {
    TSeenState Before;
    if (CommandDepth == 0) Before = SeenState();
    ++CommandDepth;
    try {
        if constexpr (std::is_void_v<decltype(Command())>) {
            Command();
            if (--CommandDepth == 0) TellObservers(Before);
        } else {
            auto Result = Command();
            if (--CommandDepth == 0) TellObservers(Before);
            return Result;
        }
    } catch (...) {
        --CommandDepth;
        throw;
    }
}

}  // namespace vormel
