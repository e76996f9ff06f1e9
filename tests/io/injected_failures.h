#pragma once
// Failing chosen steps of the durable write in-process: while a TInjected lives, each named
// step fails with its error code, through the writer's step hook.

#include <map>
#include <string>
#include <utility>

#include "io/write_steps.h"

namespace vormel::test {

inline std::map<std::string, int>& InjectedFailures() {
    static std::map<std::string, int> Failures;
    return Failures;
}

inline int InjectFailure(const char* Step) {
    auto Found = InjectedFailures().find(Step);
    return Found == InjectedFailures().end() ? 0 : Found->second;
}

class TInjected {
public:
    explicit TInjected(std::map<std::string, int> Failures) {
        InjectedFailures() = std::move(Failures);
        Saved = SetWriteStepHook(&InjectFailure);
    }
    ~TInjected() {
        SetWriteStepHook(Saved);
        InjectedFailures().clear();
    }
    TInjected(const TInjected&) = delete;
    TInjected& operator=(const TInjected&) = delete;

private:
    TWriteStepHook Saved = nullptr;
};

}  // namespace vormel::test
