#include "StringList.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(StringListTest, ChangesInsideAnUpdateAreReportedOnceAtTheOutermostEnd)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TStringList* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.Add("a");
    EXPECT_EQ(changes, 1);

    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Clear();
    list.Add("c");
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.Lines(), QStringList{"c"});

    list.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(changes, 2);
}

TEST(StringListTest, ClearingAnEmptyListIsNoChange)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TStringList*) { ++changes; };
    list.Clear();
    EXPECT_EQ(changes, 0);
    list.Add("x");
    list.Clear();
    EXPECT_EQ(changes, 2);
}

TEST(StringListTest, TextEndsEveryLineWithCarriageReturnAndLineFeed)
{
    TStringList list;
    list.Assign({"SELECT", "\tA", ""});
    EXPECT_EQ(list.Text(), "SELECT\r\n\tA\r\n\r\n");
    const struct {
        const char* Text;
        QStringList Lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\n\n", {"a", "b", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        list.SetText(c.Text);
        EXPECT_EQ(list.Lines(), c.Lines) << c.Text;
    }
}
