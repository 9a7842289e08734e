#include "Exception.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvoquery;

TEST(ExceptionTest, MessagesAreFormattedInOrder)
{
    const struct {
        const char* Pattern;
        QStringList Args;
        const char* Message;
    } cases[] = {
        {"Can't open file %s.", {"/tmp/a b.oqf"}, "Can't open file /tmp/a b.oqf."},
        {"List index out of bounds (%d)", {"-1"}, "List index out of bounds (-1)"},
        {"%s and %s", {"one", "two"}, "one and two"},
        {"100%% of %s", {"it"}, "100% of it"},
        {"a %s with %% in its argument", {"%s"}, "a %s with % in its argument"},
        {"missing %s", {}, "missing "},
    };
    for (const auto& c : cases) {
        const Exception e = Exception::CreateFmt(c.Pattern, c.Args);
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        EXPECT_STREQ(e.what(), c.Message);
    }
}

TEST(ExceptionTest, RunTimeErrorsCarryTheirOwnMessages)
{
    EXPECT_EQ(EReadError().Message(), "Stream read error");
    EXPECT_EQ(EWriteError().Message(), "Stream write error");
    EXPECT_EQ(EListError(7).Message(), "List index out of bounds (7)");
    EXPECT_EQ(StrToInt("-42"), -42);
    try {
        StrToInt("4x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'4x' is not a valid integer value");
    }
}
