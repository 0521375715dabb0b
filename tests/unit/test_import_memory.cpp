// The import on a machine whose memory is spent: a reason in Russian, not the
// library's English name for std::bad_alloc. This executable replaces the
// global operator new, so that a test can make large allocations fail.
#include "core/Interchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// While lower than SIZE_MAX, every allocation larger than this fails.
std::size_t failAbove = SIZE_MAX;

} // namespace

void* operator new(std::size_t size) {
    if (size > failAbove)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

using namespace velix::core;

TEST(ImportMemory, ARunOutOfMemoryIsAReasonInRussian) {
    // A table of many rows: their list grows beyond a megabyte.
    std::string table;
    for (int i = 0; i < 100000; ++i)
        table += "a,b\n";
    // UTF-16: decoded into a copy before it is parsed.
    std::string kvtml = "\xFF\xFE";
    for (const char c : "<kvtml version=\"2.0\"><!--" + std::string(4 << 20, ' ') + "--></kvtml>") {
        kvtml += c;
        kvtml += '\0';
    }
    for (const auto& [bytes, format] :
         {std::pair{&table, FileFormat::Table}, {&kvtml, FileFormat::Kvtml}}) {
        SCOPED_TRACE(format == FileFormat::Table ? "table" : "KVTML");
        failAbove = 1 << 20;
        const auto read = readImport(*bytes, format);
        failAbove = SIZE_MAX;
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), "не хватило памяти, чтобы прочитать файл");
    }
}
