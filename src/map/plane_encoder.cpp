#include "map/plane_encoder.h"

namespace vormel {

namespace {

constexpr int Cap = 120;

enum class TState { Start, Run, Literal };

struct TEncoder {
    TEncodedBuffer& Output;
    int OutputIndex = 0;  // the next stream byte goes to Output[OutputIndex]
    uint8_t Literal[Cap] = {};
    int LiteralLength = 0;
    int RunCount = 0;

    void Emit(uint8_t Value) { Output[static_cast<size_t>(OutputIndex++)] = Value; }

    void EmitRun() {
        uint8_t Value = Literal[0];
        // After the first item, 0xCF 0xFF is the decoder's end marker; write the same 80 bytes
        // as a run of 79 and a literal of 1 so that the map is not cut there on the next load.
        if (RunCount == 80 && Value == 0xFF && OutputIndex > 0) {
            Emit(127 + 79);
            Emit(Value);
            Emit(0x00);
            Emit(Value);
            return;
        }
        Emit(static_cast<uint8_t>(127 + RunCount));
        Emit(Value);
    }

    void EmitLiteral() {
        // With length 0 the header wraps to 0xFF, an empty item; only the final step does that.
        Emit(static_cast<uint8_t>(LiteralLength - 1));
        for (int k = 0; k < LiteralLength; ++k) Emit(Literal[k]);
    }

    void StartPending(uint8_t Value) {
        LiteralLength = 1;
        Literal[0] = Value;
        RunCount = 1;
    }
};

}  // namespace

int32_t EncodeMapPlane(const TPlane& Plane, TEncodedBuffer& Output) {
    TEncoder Encoder{Output};
    TState State = TState::Start;
    for (int Index = 0; Index < PlaneSize; ++Index) {
        uint8_t Current = Plane[Index];
        switch (State) {
            case TState::Start:
                if (Encoder.LiteralLength == 0) {
                    Encoder.StartPending(Current);
                } else if (Current == Encoder.Literal[0]) {
                    Encoder.RunCount += 1;
                    State = TState::Run;
                } else {
                    Encoder.Literal[Encoder.LiteralLength++] = Current;
                    State = TState::Literal;
                }
                break;
            case TState::Run:
                if (Current == Encoder.Literal[0]) {
                    Encoder.RunCount += 1;
                    if (Encoder.RunCount == Cap) {
                        Encoder.EmitRun();
                        Encoder.LiteralLength = 0;
                        Encoder.RunCount = 0;
                        State = TState::Start;
                    }
                } else {
                    Encoder.EmitRun();
                    Encoder.StartPending(Current);
                    State = TState::Start;
                }
                break;
            case TState::Literal:
                if (Current == Encoder.Literal[Encoder.LiteralLength - 1]) {
                    // The literal's last byte is taken back and starts a run of two.
                    Encoder.LiteralLength -= 1;
                    Encoder.EmitLiteral();
                    Encoder.StartPending(Current);
                    Encoder.RunCount = 2;
                    State = TState::Run;
                } else {
                    Encoder.Literal[Encoder.LiteralLength++] = Current;
                    if (Encoder.LiteralLength == Cap) {
                        Encoder.EmitLiteral();
                        Encoder.LiteralLength = 0;
                        Encoder.RunCount = 0;
                        State = TState::Start;
                    }
                }
                break;
        }
    }
    if (State == TState::Run) {
        Encoder.EmitRun();
    } else {
        Encoder.EmitLiteral();
    }
    return Encoder.OutputIndex;
}

}  // namespace vormel
