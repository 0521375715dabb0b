#include "core/ExpatParser.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace velix::core {

namespace {

// Expat takes its allocation functions as plain function pointers, without
// a context: a parser makes its account known to them through this pointer,
// from its creation to its end (on one thread, as expat runs). Each block
// then carries its account and size before it, so that it is counted off
// where it was counted in.
thread_local ExpatParser::Account* currentAccount = nullptr;

struct BlockHeader {
    ExpatParser::Account* account;
    std::size_t size;
};
constexpr std::size_t HeaderBytes = alignof(std::max_align_t) >= sizeof(BlockHeader)
                                        ? alignof(std::max_align_t)
                                        : 2 * alignof(std::max_align_t);

BlockHeader headerOf(const char* block) {
    BlockHeader header{};
    std::memcpy(&header, block, sizeof header);
    return header;
}

void writeHeader(char* block, const BlockHeader& header) {
    std::memcpy(block, &header, sizeof header);
}

// Whether the account may grow by more bytes; notes when it may not.
bool mayTake(ExpatParser::Account* account, std::size_t more) {
    if (account == nullptr || more <= account->maxBytes - account->used)
        return true;
    account->exceeded = true;
    return false;
}

void* XMLCALL budgetedMalloc(std::size_t size) {
    ExpatParser::Account* account = currentAccount;
    if (!mayTake(account, size))
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(HeaderBytes + size));
    if (block == nullptr)
        return nullptr;
    writeHeader(block, {account, size});
    if (account != nullptr)
        account->used += size;
    return block + HeaderBytes;
}

void XMLCALL budgetedFree(void* pointer) {
    if (pointer == nullptr)
        return;
    char* block = static_cast<char*>(pointer) - HeaderBytes;
    if (const BlockHeader header = headerOf(block); header.account != nullptr)
        header.account->used -= header.size;
    std::free(block);
}

void* XMLCALL budgetedRealloc(void* pointer, std::size_t size) {
    if (pointer == nullptr)
        return budgetedMalloc(size);
    char* block = static_cast<char*>(pointer) - HeaderBytes;
    const BlockHeader header = headerOf(block);
    if (size > header.size && !mayTake(header.account, size - header.size))
        return nullptr;
    auto* grown = static_cast<char*>(std::realloc(block, HeaderBytes + size));
    if (grown == nullptr)
        return nullptr;
    writeHeader(grown, {header.account, size});
    if (header.account != nullptr)
        header.account->used = header.account->used - header.size + size;
    return grown + HeaderBytes;
}

constexpr XML_Memory_Handling_Suite BudgetedMemory = {budgetedMalloc, budgetedRealloc,
                                                      budgetedFree};

} // namespace

ExpatParser::ExpatParser(const char* encoding, std::size_t maxBytes) : before_(currentAccount) {
    account_.maxBytes = maxBytes;
    currentAccount = &account_;
    parser_ = XML_ParserCreate_MM(encoding, &BudgetedMemory, nullptr);
}

ExpatParser::~ExpatParser() {
    if (parser_ != nullptr)
        XML_ParserFree(parser_);
    currentAccount = before_;
}

} // namespace velix::core
