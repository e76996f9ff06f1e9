#pragma once
// A value or a refusal. The core never throws for bad input: every refusal comes back as an Error
// whose problem names the file, with what the refusal left as it was and, where there is one, a
// hint. The three are put together into one message only where it leaves the program.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vormel {

// What a refusal left as it was, said by the message's closing sentence. Plain: the problem says
// all there is (a read refusal, a usage problem).
enum class TRefusalKind { Plain, NothingWritten, FileUnchanged, NothingLoaded };

struct Error {
    explicit Error(std::string Problem, TRefusalKind Left = TRefusalKind::Plain,
                   std::string Help = {})
        : Message(std::move(Problem)), Kind(Left), Hint(std::move(Help)) {}

    std::string Message;  // the problem: "Cannot open file a.smc: it is empty."
    TRefusalKind Kind;
    std::string Hint;  // what the user can do about it, one or more sentences; may be empty

    // This refusal with More added to its problem (" for map.png."); kind and hint stay.
    Error With(std::string_view More) const {
        Error Longer = *this;
        Longer.Message.append(More);
        return Longer;
    }
    // This refusal, saying that it left Left as it was (when it did not say so already).
    Error Leaving(TRefusalKind Left) const {
        Error Said = *this;
        if (Said.Kind == TRefusalKind::Plain) Said.Kind = Left;
        return Said;
    }
};

struct Ok {};

template <typename T>
class Result {
public:
    Result(T Value) : State(std::move(Value)) {}
    Result(Error Failure) : State(std::move(Failure)) {}

    bool ok() const { return std::holds_alternative<T>(State); }
    explicit operator bool() const { return ok(); }

    // Preconditions: ok() for value(), !ok() for error() and failure().
    T& value() { return std::get<T>(State); }
    const T& value() const { return std::get<T>(State); }
    // The problem alone, without the hint and the closing sentence.
    const std::string& error() const { return std::get<Error>(State).Message; }
    // The whole refusal, to pass on unchanged from a function that returns another Result type:
    // `if (!Loaded) return Loaded.failure();`
    const Error& failure() const { return std::get<Error>(State); }

private:
    std::variant<T, Error> State;
};

using Status = Result<Ok>;

}  // namespace vormel
