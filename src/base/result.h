#pragma once
// A value or an error message. The core never throws for bad input: every refusal comes back
// as an Error whose text names the file and the problem, ready to be shown to the user.

#include <string>
#include <utility>
#include <variant>

namespace vormel {

struct Error {
    std::string Message;
};

struct Ok {};

template <typename T>
class Result {
public:
    Result(T Value) : State(std::move(Value)) {}
    Result(Error Failure) : State(std::move(Failure)) {}

    bool ok() const { return std::holds_alternative<T>(State); }
    explicit operator bool() const { return ok(); }

    // Preconditions: ok() for value(), !ok() for error().
    T& value() { return std::get<T>(State); }
    const T& value() const { return std::get<T>(State); }
    const std::string& error() const { return std::get<Error>(State).Message; }
    // The whole refusal, to pass on unchanged from a function that returns another Result type:
    // `if (!Loaded) return Loaded.failure();`
    const Error& failure() const { return std::get<Error>(State); }

private:
    std::variant<T, Error> State;
};

using Status = Result<Ok>;

}  // namespace vormel
