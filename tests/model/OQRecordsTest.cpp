/*
 * Checks the fixed-width text fields of the query records and two text helpers. Writing a text
 * keeps as many whole UTF-8 characters as the field's capacity holds, and reading decodes UTF-8 or
 * falls back to Windows-1252. A length byte beyond the capacity is bounded by that capacity. The
 * block test pins the byte layout that StoredBlock produces for a list, with worked offsets.
 */
#include "DemoDefinition.h"
#include "Exception.h"
#include "OQRecords.h"
#include "OQText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvoquery;

TEST(OQRecordsTest, LongTextIsCutToTheFieldsCapacity)
{
    auto r = ZeroRecord<TOQTableRec>();
    r.TableName.SetText(QString(60, u'T'));
    // Length counts the bytes written, so for ASCII it equals the number of characters kept:
    // TableName holds 50 and Database 255.
    EXPECT_EQ(r.TableName.Length, 50);
    EXPECT_EQ(r.TableName.Text(), QString(50, u'T'));
    r.Database.SetText(QString(300, u'D'));
    EXPECT_EQ(r.Database.Length, 255);
}

TEST(OQRecordsTest, CuttingNeverSplitsACharacter)
{
    // The capacity is 50 bytes, and in UTF-8 é takes two bytes, € three and the emoji four. So 48
    // + 2 fits, but 49 + 1 + 2 and 48 + 3 do not. Nothing after the first character that doesn't
    // fit is kept, not even the one-byte x.
    const struct {
        QString Text;
        QString Kept;
    } cases[] = {
        // 48 ASCII letters and a two-byte letter fit exactly.
        {QString(48, u'a') + u'é', QString(48, u'a') + u'é'},
        // 49 letters and a two-byte letter that would need byte 51.
        {QString(49, u'a') + u'b' + u'é', QString(49, u'a') + u'b'},
        {QString(48, u'a') + QString::fromUtf8("€x"), QString(48, u'a')},
        {QString(49, u'a') + QString::fromUtf8("😀"), QString(49, u'a')},
    };
    for (const auto& c : cases) {
        auto r = ZeroRecord<TOQGroupRec>();
        r.ColumnName.SetText(c.Text);
        EXPECT_EQ(r.ColumnName.Text(), c.Kept);
        EXPECT_LE(r.ColumnName.Length, 50);
    }
}

TEST(OQRecordsTest, TextThatIsNotUtf8IsReadAsWindows1252)
{
    // A valid UTF-8 sequence is decoded as UTF-8, and bytes that are not valid UTF-8 are read as
    // Windows-1252.
    const struct {
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {"Caf\xc3\xa9", QString::fromUtf8("Café")},
        {"Caf\xe9", QString::fromUtf8("Café")},
        {"\x80 5 \x93quoted\x94", QString::fromUtf8("€ 5 “quoted”")},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        auto r = ZeroRecord<TOQGroupRec>();
        // Length and Chars are written directly, to set up bytes that SetText would never produce.
        r.ColumnName.Length = uint8_t(c.Bytes.size());
        std::memcpy(r.ColumnName.Chars, c.Bytes.constData(), size_t(c.Bytes.size()));
        EXPECT_EQ(r.ColumnName.Text(), c.Text);
    }
}

TEST(OQRecordsTest, SettingATextLeavesTheBytesAfterIt)
{
    auto r = ZeroRecord<TOQGroupRec>();
    r.ColumnName.SetText("ABCDEF");
    r.ColumnName.SetText("xy");
    EXPECT_EQ(r.ColumnName.Text(), "xy");
    // Only Length decides the text, and old bytes past it stay in Chars, so two records with equal
    // texts can still differ byte for byte.
    EXPECT_EQ(QByteArray(r.ColumnName.Chars, 6), "xyCDEF");
}

TEST(OQRecordsTest, DamagedLengthByteIsReadAsTheCapacity)
{
    auto r = ZeroRecord<TOQTableRec>();
    // 255 exceeds Alias's 50-byte capacity, so Text reads 50 bytes and never reads past the array.
    r.Alias.Length = 255;
    std::memset(r.Alias.Chars, 'A', sizeof r.Alias.Chars);
    EXPECT_EQ(r.Alias.Text(), QString(50, u'A'));
}

TEST(OQRecordsTest, DatabaseEndingInASeparatorIsADirectory)
{
    const struct {
        const char* Database;
        bool Directory;
    } cases[] = {
        {"C:\\DATA\\", true},
        {"/home/ann/data/", true},
        {"DBDEMOS", false},
        {"C:\\DATA", false},
        {"", false},
    };
    // A trailing backslash or slash marks a directory, and an empty database has no last
    // character, so it is not one.
    for (const auto& c : cases)
        EXPECT_EQ(MakeTableRec(c.Database, "customer.db", "customer").IsDirectory(), c.Directory)
            << c.Database;
}

TEST(OQRecordsTest, DemonstrationBlocksHaveTheStoredSizesAndOffsets)
{
    TOrvoQuery query;
    BuildDemonstration(query);
    // Each block is an 8-byte header followed by the records at full width: 8 + 4 × 307 = 1236 for
    // four fields, and 8 + 2 × 52 = 112 for two sorts.
    EXPECT_EQ(StoredBlock(query.OQFields()).size(), 1236);
    EXPECT_EQ(StoredBlock(query.OQSorts()).size(), 112);

    const QByteArray links = StoredBlock(query.OQTableLinks());
    ASSERT_EQ(links.size(), 213);
    // The header holds two little-endian 32-bit numbers, the record size 205 and the count 1, so 8
    // + 205 = 213.
    EXPECT_EQ(links.left(8).toHex(' '), "cd 00 00 00 01 00 00 00");
    const QByteArray record = links.mid(8);
    // After a leading byte, each text is a length byte plus 50 bytes. The texts therefore start at
    // 1, 52, 103 and 154, and 154 + 51 = 205 closes the record.
    EXPECT_EQ(record.left(10), QByteArray("\x00\x08" "CUSTOMER", 10));
    EXPECT_EQ(record.mid(52, 7), "\x06" "CustNo");
    EXPECT_EQ(record.mid(103, 7), "\x06" "ORDERS");
    EXPECT_EQ(record.mid(154, 7), "\x06" "CustNo");

    const QByteArray fields = StoredBlock(query.OQFields()).mid(8);
    // A field record opens with the 255-byte select expression, here the 17 characters of
    // CUSTOMER.'CustNo', so the column name starts at 1 + 255 = 256.
    EXPECT_EQ(fields.at(0), 17);
    EXPECT_EQ(fields.mid(256, 7), "\x06" "CustNo");
}

TEST(OQTextTest, RemoveCharsAndVersionNumber)
{
    EXPECT_EQ(RemoveChars("SUM (ORDERS.Items Total)", " ()."), "SUMORDERSItemsTotal");
    EXPECT_EQ(RemoveChars("", "."), "");

    // VersionNumber drops the dots and reads the rest as an integer: "01.0" becomes 010, that is
    // 10, and "0001" becomes 1.
    const struct {
        const char* Text;
        int Number;
    } versions[] = {{"01.0", 10}, {"0001", 1}, {"00.0", 0}, {"02.0", 20}};
    for (const auto& v : versions)
        EXPECT_EQ(VersionNumber(v.Text), v.Number) << v.Text;

    try {
        VersionNumber("AB.CD");
        FAIL();
    } catch (const EConvertError& e) {
        // The message shows the text after its dots were removed.
        EXPECT_EQ(e.Message(), "'ABCD' is not a valid integer value");
    }
}
