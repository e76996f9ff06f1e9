#pragma once
// A pull reader of XML over expat, for the Tiled files we read: the whole file is handed to
// expat once, and expat is paused after every element it reports, so that the readers of TMX and
// TSX can walk the elements they want one at a time and skip the rest. The cost is linear in the
// size of the file, however many attributes or elements it holds.
//
// Untrusted input: a document type (DTD) is refused where it starts, so no entity is ever
// declared and nothing outside the file is ever loaded; an element with more attributes than the
// cap is refused before any of them is looked at, elements nested deeper than the cap are
// refused before expat keeps more of them open, and so is a file with more different names of
// elements and attributes than the cap (expat keeps every name it has seen in a table for the
// whole file, which millions of names make slow and large).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vormel {

class TXmlReader {
public:
    enum class TToken { StartElement, EndElement, Text, EndOfDocument, Invalid };

    // Why the reader stopped early: expat found the file no well-formed XML, the file declares a
    // document type, an element carries more than MaxAttributes attributes, one lies more than
    // MaxDepth elements deep (the root is at depth 1), or the file has used more than MaxNames
    // different names of elements and attributes by then.
    enum class TFault { None, Syntax, DocumentType, TooManyAttributes, TooDeep, TooManyNames };

    struct TCaps {
        size_t MaxAttributes;
        size_t MaxDepth;
        size_t MaxNames;
    };

    TXmlReader(std::span<const uint8_t> Bytes, TCaps Caps);
    ~TXmlReader();
    TXmlReader(const TXmlReader&) = delete;
    TXmlReader& operator=(const TXmlReader&) = delete;

    // The next token; Invalid from the first fault on, for good.
    TToken ReadNext();
    // Reads up to the next start element inside the current element: true there, false at the
    // current element's end, the end of the document or a fault.
    bool ReadNextStartElement();
    // From a start element, reads past its matching end element.
    void SkipCurrentElement();
    // From a start element, its text up to its end element. Text inside child elements is left
    // out; when ChildrenAllowed is false, a child element is a fault (TFault::Syntax).
    std::string ReadElementText(bool ChildrenAllowed);

    // The current token's element name (start and end elements).
    const std::string& Name() const { return Current.Name; }
    // An attribute of the current start element by its name, or nothing when it has none.
    std::optional<std::string_view> Attribute(std::string_view Name) const;

    bool HasFault() const { return Fault != TFault::None; }
    TFault FaultKind() const { return Fault; }
    // Syntax: expat's description of the fault; otherwise the name of the element at fault.
    const std::string& FaultDetail() const { return Detail; }

    // Where the current token starts (or where the fault was found): line from 1, column from 0.
    uint64_t Line() const { return Current.Line; }
    uint64_t Column() const { return Current.Column; }

private:
    struct TEvent {
        TToken Token = TToken::Invalid;
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Attributes;
        std::string Text;
        uint64_t Line = 1;
        uint64_t Column = 0;
    };
    struct TExpat;

    bool FillQueue();
    void Stop(TFault Kind, std::string FaultText);
    void Pause();
    bool KnowName(const char* Name, const char* Element);
    TEvent& NewEvent(TToken Token);
    static void OnStart(void* Self, const char* Name, const char** Attributes);
    static void OnEnd(void* Self, const char* Name);
    static void OnText(void* Self, const char* Text, int Length);
    static void OnDocumentType(void* Self, const char* Name, const char* System, const char* Public,
                               int HasInternalSubset);
    static void OnEntity(void* Self, const char* Name, int IsParameter, const char* Value,
                         int Length, const char* Base, const char* System, const char* Public,
                         const char* Notation);

    std::span<const uint8_t> Bytes;
    TCaps Caps;
    size_t Depth = 0;      // of the elements expat has opened
    size_t SkipDepth = 0;  // of the elements open in the one being skipped, 0 when none is
    // Every name of an element or attribute seen so far, looked up without a copy.
    struct TNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view Name) const {
            return std::hash<std::string_view>{}(Name);
        }
    };
    std::unordered_set<std::string, TNameHash, std::equal_to<>> Names;
    std::unique_ptr<TExpat> Expat;
    bool Started = false;
    bool Finished = false;
    std::deque<TEvent> Queue;
    TEvent Current;
    TFault Fault = TFault::None;
    std::string Detail;
    uint64_t FaultLine = 1;
    uint64_t FaultColumn = 0;
};

}  // namespace vormel
