// The fixed texts' own rules: the Russian plural form after a count.
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

using velix::core::text::pluralRu;

// From the cases: when the last two digits are 11 to 14 the third form is used. Otherwise a last
// digit of 1 takes the first form, 2 to 4 the second, and anything else the third, so 111 gives
// строк and 122 gives строки.
TEST(Messages, PluralRuTakesTheFormOfTheLastDigits) {
    struct Case {
        std::size_t n;
        std::string_view form;
    };
    const Case cases[] = {
        {0, "строк"},       {1, "строка"},  {2, "строки"},   {4, "строки"},    {5, "строк"},
        {10, "строк"},      {11, "строк"},  {12, "строк"},   {14, "строк"},    {15, "строк"},
        {21, "строка"},     {22, "строки"}, {25, "строк"},   {101, "строка"},  {111, "строк"},
        {112, "строк"},     {114, "строк"}, {122, "строки"}, {1001, "строка"}, {1011, "строк"},
        {1000000, "строк"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pluralRu(c.n, "строка", "строки", "строк"), c.form) << c.n;
}
