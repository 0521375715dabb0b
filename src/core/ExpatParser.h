#pragma once
// An expat parser whose memory is held to a budget. Expat keeps whole what it
// has not finished parsing (a tag with its attributes, a comment, a name),
// and in its tables every element and attribute name it has met: a document
// made of nothing but such things would take many times its size. Beyond
// the budget an allocation fails, and the parse ends with XML_ERROR_NO_MEMORY;
// exceeded() then tells that the budget, not the machine, was the cause.
#include <expat.h>

#include <cstddef>

namespace velix::core {

class ExpatParser {
  public:
    struct Account {
        std::size_t used = 0;
        std::size_t maxBytes = 0;
        bool exceeded = false;
    };

    // encoding as for XML_ParserCreate: null to follow the document.
    ExpatParser(const char* encoding, std::size_t maxBytes);
    ~ExpatParser();
    ExpatParser(const ExpatParser&) = delete;
    ExpatParser& operator=(const ExpatParser&) = delete;

    // Null when even the parser could not be made.
    XML_Parser get() const { return parser_; }
    bool exceeded() const { return account_.exceeded; }

  private:
    Account account_;
    Account* before_;
    XML_Parser parser_ = nullptr;
};

} // namespace velix::core
