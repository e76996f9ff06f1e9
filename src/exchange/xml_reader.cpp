#include "exchange/xml_reader.h"

#include <expat.h>

#include <climits>
#include <tuple>

namespace vormel {

struct TXmlReader::TExpat {
    XML_Parser Parser = nullptr;
    ~TExpat() {
        if (Parser != nullptr) XML_ParserFree(Parser);
    }
};

namespace {

struct TCrowdedElement {
    size_t Offset;
    std::string Name;
};

bool StartsWith(std::string_view Text, size_t At, std::string_view Prefix) {
    return Text.compare(At, Prefix.size(), Prefix) == 0;
}

// A document in UTF-16 holds the bytes of '<', '=' and quotes inside other characters too, so it
// is scanned as one byte per code unit: ASCII units as themselves, every other unit as '?',
// which is enough for the markup the scan looks at and for counting lines and columns. XML
// tells UTF-16 by its byte order mark or by the '<' it starts with.
std::optional<std::string> NarrowedUtf16(std::string_view Text) {
    if (Text.size() < 2) return std::nullopt;
    const auto First = static_cast<uint8_t>(Text[0]), Second = static_cast<uint8_t>(Text[1]);
    bool BigEndian;
    size_t Start = 0;
    if ((First == 0xFF && Second == 0xFE) || (First == '<' && Second == 0)) {
        BigEndian = false;
    } else if ((First == 0xFE && Second == 0xFF) || (First == 0 && Second == '<')) {
        BigEndian = true;
    } else {
        return std::nullopt;
    }
    if (First >= 0xFE) Start = 2;
    std::string Narrow;
    Narrow.reserve((Text.size() - Start) / 2);
    for (size_t I = Start; I + 1 < Text.size(); I += 2) {
        const auto High = static_cast<uint8_t>(Text[BigEndian ? I : I + 1]);
        const auto Low = static_cast<uint8_t>(Text[BigEndian ? I + 1 : I]);
        Narrow += High == 0 && Low < 0x80 ? static_cast<char>(Low) : '?';
    }
    return Narrow;
}

// The first start tag with more than MaxAttributes attributes, found by a scan of the bytes
// before expat sees them: expat stores every attribute of a tag before it reports the tag, at a
// cost that would dwarf the rest of the file. Outside quotes, a start tag holds one '=' per
// attribute; text holds no '<' (XML escapes it), so every '<' starts markup. Comments, CDATA
// sections and processing instructions are passed over; at a document type the scan stops,
// since the reader refuses one anyway. A file the scan misreads is no well-formed XML, which
// expat refuses.
std::optional<TCrowdedElement> FindCrowdedElement(std::string_view Text, size_t MaxAttributes) {
    size_t At = 0;
    while ((At = Text.find('<', At)) != std::string_view::npos) {
        std::string_view Close;
        if (StartsWith(Text, At, "<!--")) {
            Close = "-->";
        } else if (StartsWith(Text, At, "<![CDATA[")) {
            Close = "]]>";
        } else if (StartsWith(Text, At, "<?")) {
            Close = "?>";
        } else if (StartsWith(Text, At, "<!")) {
            return std::nullopt;
        } else if (StartsWith(Text, At, "</")) {
            Close = ">";
        }
        if (!Close.empty()) {
            At = Text.find(Close, At + 2);
            if (At == std::string_view::npos) return std::nullopt;
            At += Close.size();
            continue;
        }
        const size_t Start = At;
        size_t Attributes = 0;
        char Quote = 0;
        for (++At; At < Text.size(); ++At) {
            const char C = Text[At];
            if (Quote != 0) {
                if (C == Quote) Quote = 0;
            } else if (C == '"' || C == '\'') {
                Quote = C;
            } else if (C == '=') {
                if (++Attributes > MaxAttributes) {
                    const size_t NameEnd = Text.find_first_of(" \t\r\n/>=", Start + 1);
                    return TCrowdedElement{
                        Start, std::string(Text.substr(Start + 1, NameEnd - Start - 1))};
                }
            } else if (C == '>' || C == '<') {
                break;
            }
        }
    }
    return std::nullopt;
}

// The line (from 1) and column (from 0, in characters) of a byte offset, counted as expat
// counts them: a line ends at a line feed, a carriage return or both.
std::pair<uint64_t, uint64_t> PositionOf(std::string_view Text, size_t Offset) {
    uint64_t Line = 1, Column = 0;
    for (size_t I = 0; I < Offset; ++I) {
        const auto C = static_cast<uint8_t>(Text[I]);
        if (C == '\n' || C == '\r') {
            if (C == '\r' && I + 1 < Offset && Text[I + 1] == '\n') ++I;
            ++Line;
            Column = 0;
        } else if ((C & 0xC0) != 0x80) {
            ++Column;
        }
    }
    return {Line, Column};
}

}  // namespace

TXmlReader::TXmlReader(std::span<const uint8_t> Bytes, TCaps Caps)
    : Bytes(Bytes), Caps(Caps), Expat(std::make_unique<TExpat>()) {
    if (Bytes.size() > static_cast<size_t>(INT_MAX)) {
        Fault = TFault::Syntax;
        Detail = "the file is too large for the XML reader";
        return;
    }
    // No encoding given: the file's own declaration (or UTF-8) decides, as XML says.
    XML_Parser Parser = XML_ParserCreate(nullptr);
    if (Parser == nullptr) {
        Fault = TFault::Syntax;
        Detail = "the XML reader ran out of memory";
        return;
    }
    Expat->Parser = Parser;
    std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    const std::optional<std::string> Narrow = NarrowedUtf16(Text);
    if (Narrow) Text = *Narrow;
    if (std::optional<TCrowdedElement> Crowded = FindCrowdedElement(Text, Caps.MaxAttributes)) {
        Fault = TFault::TooManyAttributes;
        Detail = std::move(Crowded->Name);
        std::tie(FaultLine, FaultColumn) = PositionOf(Text, Crowded->Offset);
        return;
    }
    XML_SetUserData(Parser, this);
    XML_SetElementHandler(Parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(Parser, OnText);
    XML_SetStartDoctypeDeclHandler(Parser, OnDocumentType);
    XML_SetEntityDeclHandler(Parser, OnEntity);
    // Never read a parameter entity or an external subset; no handler for external entities is
    // set either, so expat never loads anything from outside the file.
    XML_SetParamEntityParsing(Parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

TXmlReader::~TXmlReader() = default;

TXmlReader::TEvent& TXmlReader::NewEvent(TToken Token) {
    TEvent& Event = Queue.emplace_back();
    Event.Token = Token;
    Event.Line = XML_GetCurrentLineNumber(Expat->Parser);
    Event.Column = XML_GetCurrentColumnNumber(Expat->Parser);
    return Event;
}

// Called by expat: expat goes on when the reader has taken the queued events.
void TXmlReader::Pause() {
    XML_ParsingStatus Status;
    XML_GetParsingStatus(Expat->Parser, &Status);
    if (Status.parsing == XML_PARSING) XML_StopParser(Expat->Parser, XML_TRUE);
}

// A fault found in a handler (where expat is told to give up) or by the reader itself.
void TXmlReader::Stop(TFault Kind, std::string FaultText) {
    if (Fault != TFault::None) return;
    Fault = Kind;
    Detail = std::move(FaultText);
    FaultLine = XML_GetCurrentLineNumber(Expat->Parser);
    FaultColumn = XML_GetCurrentColumnNumber(Expat->Parser);
    XML_ParsingStatus Status;
    XML_GetParsingStatus(Expat->Parser, &Status);
    if (Status.parsing != XML_FINISHED && Status.parsing != XML_INITIALIZED) {
        XML_StopParser(Expat->Parser, XML_FALSE);
    }
}

void TXmlReader::OnStart(void* Self, const char* Name, const char** Attributes) {
    auto& Reader = *static_cast<TXmlReader*>(Self);
    if (Reader.Fault != TFault::None) return;
    if (++Reader.Depth > Reader.Caps.MaxDepth) {
        Reader.Stop(TFault::TooDeep, Name);
        return;
    }
    size_t Count = 0;
    while (Attributes[2 * Count] != nullptr) {
        if (++Count > Reader.Caps.MaxAttributes) {
            Reader.Stop(TFault::TooManyAttributes, Name);
            return;
        }
    }
    if (!Reader.KnowName(Name, Name)) return;
    for (size_t I = 0; I < Count; ++I) {
        if (!Reader.KnowName(Attributes[2 * I], Name)) return;
    }
    if (Reader.SkipDepth > 0) {
        ++Reader.SkipDepth;
        return;
    }
    TEvent& Event = Reader.NewEvent(TToken::StartElement);
    Event.Name = Name;
    Event.Attributes.reserve(Count);
    for (size_t I = 0; I < Count; ++I) {
        Event.Attributes.emplace_back(Attributes[2 * I], Attributes[2 * I + 1]);
    }
    Reader.Pause();
}

// Adds Name (of Element or of one of its attributes) to the names seen; false, and a fault at
// Element, past the cap.
bool TXmlReader::KnowName(const char* Name, const char* Element) {
    if (Names.find(std::string_view(Name)) != Names.end()) return true;
    if (Names.size() == Caps.MaxNames) {
        Stop(TFault::TooManyNames, Element);
        return false;
    }
    Names.emplace(Name);
    return true;
}

void TXmlReader::OnEnd(void* Self, const char* Name) {
    auto& Reader = *static_cast<TXmlReader*>(Self);
    if (Reader.Fault != TFault::None) return;
    --Reader.Depth;
    // Inside a skipped element only its own end is reported.
    if (Reader.SkipDepth > 0 && --Reader.SkipDepth > 0) return;
    Reader.NewEvent(TToken::EndElement).Name = Name;
    Reader.Pause();
}

void TXmlReader::OnText(void* Self, const char* Text, int Length) {
    auto& Reader = *static_cast<TXmlReader*>(Self);
    if (Reader.Fault != TFault::None || Reader.SkipDepth > 0) return;
    // expat hands text over in pieces (lines, entities); they make one token.
    if (Reader.Queue.empty() || Reader.Queue.back().Token != TToken::Text) {
        Reader.NewEvent(TToken::Text);
    }
    Reader.Queue.back().Text.append(Text, static_cast<size_t>(Length));
}

void TXmlReader::OnDocumentType(void* Self, const char*, const char*, const char*, int) {
    static_cast<TXmlReader*>(Self)->Stop(TFault::DocumentType, "");
}

// Entities can only be declared inside a document type, which is refused where it starts; this
// refuses them once more should that ever change.
void TXmlReader::OnEntity(void* Self, const char*, int, const char*, int, const char*, const char*,
                          const char*, const char*) {
    static_cast<TXmlReader*>(Self)->Stop(TFault::DocumentType, "");
}

// Runs expat until it reports events, finishes or fails.
bool TXmlReader::FillQueue() {
    if (Fault != TFault::None || Finished) return false;
    XML_Parser Parser = Expat->Parser;
    XML_Status Status;
    if (!Started) {
        Started = true;
        Status = XML_Parse(Parser, reinterpret_cast<const char*>(Bytes.data()),
                           static_cast<int>(Bytes.size()), XML_TRUE);
    } else {
        Status = XML_ResumeParser(Parser);
    }
    if (Status == XML_STATUS_ERROR) {
        if (Fault == TFault::None) {
            Fault = TFault::Syntax;
            Detail = XML_ErrorString(XML_GetErrorCode(Parser));
            FaultLine = XML_GetCurrentLineNumber(Parser);
            FaultColumn = XML_GetCurrentColumnNumber(Parser);
        }
    } else if (Status == XML_STATUS_OK) {
        Finished = true;
        NewEvent(TToken::EndOfDocument);
    }
    return true;
}

TXmlReader::TToken TXmlReader::ReadNext() {
    while (Queue.empty() && FillQueue()) {
    }
    if (!Queue.empty()) {
        Current = std::move(Queue.front());
        Queue.pop_front();
    } else if (Fault != TFault::None) {
        Current = TEvent{};
        Current.Line = FaultLine;
        Current.Column = FaultColumn;
    } else {
        Current.Token = TToken::EndOfDocument;
    }
    return Current.Token;
}

bool TXmlReader::ReadNextStartElement() {
    for (;;) {
        switch (ReadNext()) {
            case TToken::StartElement:
                return true;
            case TToken::Text:
                continue;
            default:
                return false;
        }
    }
}

void TXmlReader::SkipCurrentElement() {
    // First the events expat has reported already.
    size_t Open = 1;
    while (Open > 0 && !Queue.empty()) {
        switch (ReadNext()) {
            case TToken::StartElement:
                ++Open;
                break;
            case TToken::EndElement:
                --Open;
                break;
            default:
                break;
        }
    }
    if (Open == 0) return;
    // Then the rest of the element without any event: the handlers only check the caps and
    // count the elements until it ends, and report its end alone.
    SkipDepth = Open;
    while (Queue.empty() && FillQueue()) {
    }
    SkipDepth = 0;
    ReadNext();
}

std::string TXmlReader::ReadElementText(bool ChildrenAllowed) {
    std::string Text;
    for (;;) {
        switch (ReadNext()) {
            case TToken::Text:
                Text += Current.Text;
                break;
            case TToken::StartElement:
                if (ChildrenAllowed) {
                    SkipCurrentElement();
                    break;
                }
                Queue.clear();
                Fault = TFault::Syntax;
                Detail = "text was expected, not the element <" + Current.Name + ">";
                FaultLine = Current.Line;
                FaultColumn = Current.Column;
                Current = TEvent{};
                Current.Line = FaultLine;
                Current.Column = FaultColumn;
                return Text;
            default:
                return Text;
        }
    }
}

std::optional<std::string_view> TXmlReader::Attribute(std::string_view Name) const {
    for (const auto& [Key, Value] : Current.Attributes) {
        if (Key == Name) return std::string_view(Value);
    }
    return std::nullopt;
}

}  // namespace vormel
