#include "QtPrinters.h"

#include "CsvReader.h"
#include "Exception.h"
#include "ParadoxReader.h"
#include "TableFile.h"
#include "XBaseReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>

#include <unistd.h>

using namespace orvoquery;

namespace {

const QString SampleTables = QStringLiteral(OQ_SAMPLE_TABLES_DIR);
const QString RealDbfFiles = QStringLiteral(OQ_TEST_DBF_DIR);

// "Name Kind(size)" for each field, so that a failure shows the whole
// layout.
QString DescribeFields(const QList<TFieldDef>& fields)
{
    QStringList parts;
    for (const TFieldDef& field : fields) {
        QString part = field.Name + u' ' + FieldTypeName(field.DataType);
        if (field.Size > 0)
            part += QStringLiteral("(%1)").arg(field.Size);
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// "type value" for each value, NULL for null: a wrong kind of value shows
// as clearly as a wrong value.
QString DescribeRow(const QVariantList& row)
{
    QStringList parts;
    for (const QVariant& value : row) {
        if (value.isNull()) {
            parts << QStringLiteral("NULL");
            continue;
        }
        QString text;
        switch (value.typeId()) {
        case QMetaType::Double: text = QString::number(value.toDouble(), 'g', 15); break;
        case QMetaType::QDate: text = value.toDate().toString(Qt::ISODate); break;
        case QMetaType::QTime: text = value.toTime().toString(Qt::ISODateWithMs); break;
        case QMetaType::QDateTime: text = value.toDateTime().toString(Qt::ISODateWithMs); break;
        case QMetaType::QByteArray: text = QString::fromLatin1(value.toByteArray().toHex()); break;
        default: text = value.toString(); break;
        }
        parts << QString::fromLatin1(value.typeName()) + u' ' + text;
    }
    return parts.join(QStringLiteral(" | "));
}

struct TTableContents {
    QList<TFieldDef> Fields;
    QList<QVariantList> Rows;
};

TTableContents ReadTable(const QString& path)
{
    TTableContents contents;
    const std::unique_ptr<TCursor> cursor = OpenTableFile(path);
    contents.Fields = cursor->FieldDefs();
    QVariantList row;
    while (cursor->Next(row))
        contents.Rows.append(row);
    return contents;
}

int FieldIndex(const QList<TFieldDef>& fields, const QString& name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).Name == name)
            return int(i);
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// The sample tables the build generates.

TEST(SampleTablesTest, FieldsHaveTheirKindsInEachFormat)
{
    const struct {
        const char* File;
        const char* Fields;
    } cases[] = {
        {"CUSTOMER.db",
         "CustNo Integer, Company String(30), Addr1 String(30), Addr2 String(30), City String(20), "
         "State String(20), Zip String(10), Country String(20), Phone String(15), Fax String(15), "
         "Contact String(25), TaxRate Float, LastInvoiceDate Date"},
        {"ORDERS.db",
         "OrderNo Integer, CustNo Integer, SaleDate Date, ShipDate Date, EmpNo Integer, ShipVia String(7), "
         "Terms String(6), PaymentMethod String(7), ItemsTotal Currency, TaxRate Float, Freight Currency, "
         "AmountPaid Currency"},
        {"PARTS.db",
         "PartNo Integer, Description String(30), OnHand Smallint, OnOrder Smallint, Cost Currency, "
         "ListPrice Currency, Weight BCD, Discontinued Boolean, AddedAt DateTime, PickTime Time"},
        {"EMPLOYEE.dbf",
         "EmpNo Smallint, FirstName String(15), LastName String(20), PhoneExt String(4), HireDate Date, "
         "Salary Float, Active Boolean"},
        {"ITEMS.csv",
         "OrderNo Integer, ItemNo Integer, PartNo Integer, Qty Integer, Discount Float, Backordered Boolean, "
         "Note String(35)"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<TCursor> cursor = OpenTableFile(QDir(SampleTables).filePath(c.File));
        EXPECT_EQ(DescribeFields(cursor->FieldDefs()), c.Fields) << c.File;
    }
}

TEST(SampleTablesTest, RowsReadBackExactly)
{
    // Row 4 of CUSTOMER is in Germany: its Windows-1252 text must come back
    // as the same characters.
    const struct {
        const char* File;
        int Row;
        const char* Values;
    } cases[] = {
        {"CUSTOMER.db", 0,
         "int 1001 | QString Copperline Cycles | QString 241 Kiln Lane | QString Suite 344 | "
         "QString Millbrook Falls | QString VT | QString 66719 | QString US | QString +1 555-9847 | "
         "QString +1 555-8367 | QString Anja Castellan | double 4.5 | QDate 2023-01-22"},
        {"CUSTOMER.db", 4,
         "int 1005 | QString Driftmoor Cycle Parts | QString Mühlenstraße 28 | QString Suite 222 | "
         "QString Lindenbrück | NULL | QString 55040 | QString Germany | QString +49 555-9955 | NULL | "
         "QString Talia Okafor | double 7.25 | QDate 2023-06-19"},
        {"ORDERS.db", 1,
         "int 1002 | int 1037 | QDate 2020-02-22 | QDate 2020-02-26 | int 14 | QString Courier | "
         "QString Net 30 | QString Invoice | double 4675.26 | double 4.5 | double 211.81 | double 0"},
        {"PARTS.db", 0,
         "int 5001 | QString Trail Chainring | int 211 | NULL | double 189.15 | double 408.56 | "
         "QString 2.723 | bool false | QDateTime 2021-08-06T12:29:24.000Z | QTime 00:13:32.000"},
        {"EMPLOYEE.dbf", 0,
         "int 2 | QString Corwin | QString Okafor | QString 480 | QDate 2016-05-15 | double 58710 | bool true"},
        {"ITEMS.csv", 0, "int 1001 | int 1 | int 5022 | int 20 | double 0.05 | bool true | NULL"},
    };
    for (const auto& c : cases) {
        const TTableContents table = ReadTable(QDir(SampleTables).filePath(c.File));
        ASSERT_GT(table.Rows.size(), c.Row) << c.File;
        EXPECT_EQ(DescribeRow(table.Rows.at(c.Row)), QString::fromUtf8(c.Values)) << c.File << " row " << c.Row;
    }
}

TEST(SampleTablesTest, DemoCriteriaSelectSomeButNotAllOrders)
{
    const TTableContents customers = ReadTable(QDir(SampleTables).filePath("CUSTOMER.db"));
    const TTableContents orders = ReadTable(QDir(SampleTables).filePath("ORDERS.db"));
    ASSERT_EQ(customers.Rows.size(), 60);
    ASSERT_EQ(orders.Rows.size(), 1200);

    const int country = FieldIndex(customers.Fields, "Country");
    QSet<QString> countries;
    QSet<int> usCustomers;
    for (const QVariantList& row : customers.Rows) {
        countries.insert(row.at(country).toString());
        if (row.at(country).toString() == "US")
            usCustomers.insert(row.at(0).toInt());
    }
    EXPECT_GE(countries.size(), 5);
    EXPECT_EQ(usCustomers.size(), 20);

    const int custNo = FieldIndex(orders.Fields, "CustNo");
    const int itemsTotal = FieldIndex(orders.Fields, "ItemsTotal");
    int large = 0;
    int us = 0;
    int usLarge = 0;
    for (const QVariantList& row : orders.Rows) {
        const bool isLarge = row.at(itemsTotal).toDouble() >= 5000;
        const bool isUs = usCustomers.contains(row.at(custNo).toInt());
        large += isLarge;
        us += isUs;
        usLarge += isLarge && isUs;
    }
    EXPECT_GE(large, 1200 * 15 / 100);
    EXPECT_LE(large, 1200 * 40 / 100);
    EXPECT_GT(usLarge, 0);
    EXPECT_LT(usLarge, us);
}

// ---------------------------------------------------------------------------
// Real xBase files written by other programs, read where they lie.

TEST(XBaseFileTest, RealFilesSkipDeletedRecordsAndReadMemos)
{
    const struct {
        const char* File;
        const char* Fields;
        QStringList Rows;
    } cases[] = {
        {"people.dbf", "NAME String(16), BIRTHDATE Date",
         {"QString Alice | QDate 1987-03-01", "QString Bob | QDate 1980-11-12"}},
        // Visual FoxPro: binary memo pointers into memotest.FPT, whose name
        // is in upper case.
        {"memotest.dbf", "NAME String(16), BIRTHDATE Date, MEMO Memo",
         {"QString Alice | QDate 1987-03-01 | QString Alice memo", "QString Bob | QDate 1980-11-12 | QString Bob memo"}},
        // A date that is no date reads as NULL; the table stays readable.
        {"invalid_value.dbf", "NAME String(16), BIRTHDATE Date", {"QString Alice | NULL", "QString Bob | QDate 1980-11-12"}},
    };
    for (const auto& c : cases) {
        const QString path = QDir(RealDbfFiles).filePath(c.File);
        if (!QFile::exists(path))
            GTEST_SKIP() << "no test file " << path.toStdString();
        const TTableContents table = ReadTable(path);
        EXPECT_EQ(DescribeFields(table.Fields), c.Fields) << c.File;
        QStringList rows;
        for (const QVariantList& row : table.Rows)
            rows << DescribeRow(row);
        EXPECT_EQ(rows, c.Rows) << c.File;
    }
}

namespace {

struct TFoxField {
    const char* Name;
    char Type;
    int Width;
    int Flags; // 0x01 system, 0x02 nullable, 0x04 binary
};

// A Visual FoxPro table (file type 0x30, code page 1252) built byte by byte:
// header, field descriptors with their flags, the terminator, the 263-byte
// backlink area, then one record per entry, each given as the fields' bytes
// after the deletion flag.
QByteArray VisualFoxProTable(const QList<TFoxField>& fields, const QList<QByteArray>& records)
{
    int recordLength = 1;
    for (const TFoxField& field : fields)
        recordLength += field.Width;
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + 263;
    QByteArray bytes(32, '\0');
    bytes[0] = 0x30;
    bytes[1] = char(124); // last update 2024-05-17
    bytes[2] = 5;
    bytes[3] = 17;
    qToLittleEndian<quint32>(quint32(records.size()), bytes.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), bytes.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), bytes.data() + 10);
    bytes[29] = 0x03; // Windows-1252
    int offset = 1;
    for (const TFoxField& field : fields) {
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, qsizetype(std::strlen(field.Name)), field.Name);
        descriptor[11] = field.Type;
        qToLittleEndian<quint32>(quint32(offset), descriptor.data() + 12);
        descriptor[16] = char(field.Width);
        descriptor[18] = char(field.Flags);
        bytes += descriptor;
        offset += field.Width;
    }
    bytes += '\x0D';
    bytes += QByteArray(263, '\0'); // no database container
    for (const QByteArray& record : records) {
        EXPECT_EQ(record.size(), recordLength - 1) << "record " << record.toHex().constData();
        bytes += ' ' + record;
    }
    bytes += '\x1A';
    return bytes;
}

// A Paradox 7 table of one BCD field, "Amount", declared with the decimals
// given; one record per 17-byte value, all in one 2 KB block.
QByteArray ParadoxBcdTable(int decimals, const QList<QByteArray>& values)
{
    constexpr int headerSize = 0x800;
    constexpr int blockSize = 0x800;
    constexpr int recordSize = 17;
    QByteArray header(headerSize, '\0');
    const auto put16 = [&header](int at, int value) { qToLittleEndian<quint16>(quint16(value), header.data() + at); };
    put16(0x00, recordSize);
    put16(0x02, headerSize);
    header[0x04] = 2; // table without a primary key
    header[0x05] = blockSize / 1024;
    qToLittleEndian<quint32>(quint32(values.size()), header.data() + 0x06);
    put16(0x0C, 1); // blocks in use
    put16(0x0E, 1); // first block
    put16(0x10, 1); // last block
    put16(0x21, 1); // fields
    header[0x39] = 12; // Paradox 7
    put16(0x6A, 1252);
    header[0x78] = 0x17; // BCD, then its decimals
    header[0x79] = char(decimals);
    // The field types are followed by the table name pointer, one field name
    // pointer and the 261-byte table name; then the field names.
    header.replace(0x78 + 2 + 4 + 4 + 261, 7, QByteArray("Amount", 7));
    QByteArray block(blockSize, '\0');
    qToLittleEndian<quint16>(quint16((values.size() - 1) * recordSize), block.data() + 4);
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values.at(i).size(), recordSize) << values.at(i).toHex().constData();
        block.replace(6 + i * recordSize, recordSize, values.at(i));
    }
    return header + block;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST(XBaseFileTest, VisualFoxProVarLengthBinaryAndNullFields)
{
    // _NullFlags bits in field order, lowest bit of the first byte first: a
    // V or Q field takes one for "shorter than its width", a nullable field
    // one for NULL, after the length bit when it has both. Here: NAME length
    // 0, DATA length 1, NOTE null 2, NICK length 3 and null 4, COUNT null 5,
    // BIN length 6. BLOB is a binary memo in vfp.fpt.
    const QList<TFoxField> fields = {
        {"NAME", 'V', 8, 0},      {"DATA", 'Q', 6, 0x04}, {"NOTE", 'C', 5, 0x02},
        {"NICK", 'V', 6, 0x02},   {"COUNT", 'I', 4, 0x02}, {"RAW", 'C', 3, 0x04},
        {"BLOB", 'M', 4, 0x04},   {"BIN", 'V', 4, 0x04},  {"_NullFlags", '0', 1, 0x05},
    };
    const auto hex = [](const char* digits) { return QByteArray::fromHex(digits); };
    const QByteArray umlaut(1, '\xFC'); // "ü" in Windows-1252
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Row;
    } cases[] = {
        {"V at full width, Q and V shorter with their length in the last byte",
         "Gr" + umlaut + "nwald" + hex("8899aa000003") + "note " + "Jo   \x02" + hex("07000000") + hex("4100ff")
             + hex("08000000") + hex("c3a90002") + "\x4A",
         "QString Grünwald | QByteArray 8899aa | QString note | QString Jo | int 7 | QByteArray 4100ff | "
         "QByteArray 8899aa | QByteArray c3a9"},
        {"null bits set over bytes that hold something; V keeps its own blanks",
         "Ann    \x04" + hex("0001022020ff") + "xxxxx" + "ghost" + hex("00") + hex("05000000") + "   "
             + hex("00000000") + hex("80818283") + "\x3D",
         "QString Ann  | QByteArray 0001022020ff | NULL | NULL | NULL | QByteArray 202020 | NULL | "
         "QByteArray 80818283"},
        {"length 0 is an empty value, not NULL; a nullable V at full width",
         "       " + hex("00") + hex("000000000000") + "ab   " + "abcdef" + hex("feffffff") + hex("000000")
             + hex("00000000") + hex("00000000") + "\x43",
         "QString  | QByteArray  | QString ab | QString abcdef | int -2 | QByteArray 000000 | NULL | QByteArray "},
        {"a length byte beyond the field costs the value",
         "abcdefg\xC8" + hex("010203040509") + "     " + "x    \x01" + hex("00000000") + "abc" + hex("00000000")
             + "abc\x07" + "\x4F",
         "NULL | NULL | NULL | QString x | int 0 | QByteArray 616263 | NULL | NULL"},
    };
    QList<QByteArray> records;
    for (const auto& c : cases)
        records << c.Bytes;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("vfp.dbf");
    WriteFile(path, VisualFoxProTable(fields, records));
    // The memo file: 64-byte blocks (big-endian size at byte 6), block 8
    // holding a binary memo (type 0) of three bytes.
    QByteArray memo(512, '\0');
    memo[3] = 9; // next free block
    memo[7] = 64;
    memo += hex("00000000" "00000003" "8899aa") + QByteArray(64 - 11, '\0');
    WriteFile(dir.filePath("vfp.fpt"), memo);
    const TTableContents table = ReadTable(path);
    EXPECT_EQ(DescribeFields(table.Fields), "NAME String(8), DATA Bytes(6), NOTE String(5), NICK String(6), "
                                            "COUNT Integer, RAW Bytes(3), BLOB Bytes, BIN Bytes(4)");
    ASSERT_EQ(table.Rows.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(DescribeRow(table.Rows.at(qsizetype(i))), QString::fromUtf8(cases[i].Row)) << cases[i].Name;
}

TEST(ParadoxFileTest, BcdDigitsEndAtTheFirstNibbleThatIsNoDigit)
{
    // The first byte holds the sign (bit 7 set when positive) and the
    // decimals; negative values have their digit nibbles inverted. Fields
    // declared with 32 decimals keep their significant digits first and
    // leave the rest of the nibbles as they were.
    const struct {
        const char* Name;
        int Decimals;
        const char* Bytes;
        const char* Value;
    } cases[] = {
        {"positive, tail after three digits", 32, "a0 12 3f c7 45 e0 9b 31 d8 06 ff a2 54 13 88 7e 2c", "QString 0.123"},
        {"positive, tail after four digits", 32, "a0 99 99 b2 05 7d e3 41 0c 96 fa 28 d1 5e 07 b3 64", "QString 0.9999"},
        {"negative, tail after three digits", 32, "20 ed c2 58 a1 3f 90 c4 17 6b e2 0d 75 39 a8 f6 11", "QString -0.123"},
        {"positive, first digit invalid", 32, "a0 c1 23 45 67 89 01 23 45 67 89 01 23 45 67 89 01", "NULL"},
        {"negative, first digit invalid", 32, "20 3e dc ba 98 76 54 32 10 fe dc ba 98 76 54 32 10", "NULL"},
        {"all 32 digits valid", 32, "a0 12 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "QString 0.12300000000000000000000000000000"},
        {"invalid second decimal", 2, "82 00 00 00 00 00 00 00 00 00 00 00 00 00 00 12 3f", "QString 12.3"},
        // Digits cut short before the point would change the magnitude.
        {"invalid integral digit", 2, "82 00 00 00 00 00 00 00 00 00 00 00 00 00 00 1f 30", "NULL"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QString path = dir.filePath("bcd.db");
        WriteFile(path, ParadoxBcdTable(c.Decimals, {QByteArray::fromHex(c.Bytes)}));
        const TTableContents table = ReadTable(path);
        EXPECT_EQ(DescribeFields(table.Fields), "Amount BCD") << c.Name;
        ASSERT_EQ(table.Rows.size(), 1) << c.Name;
        EXPECT_EQ(DescribeRow(table.Rows.at(0)), QString::fromLatin1(c.Value)) << c.Name;
    }
}

// ---------------------------------------------------------------------------
// CSV: kinds inferred from all cells of a column.

TEST(CsvFileTest, ColumnKindsAndValuesFollowTheData)
{
    const struct {
        const char* Name;
        QByteArray Text;
        const char* Fields;
        QStringList Rows;
    } cases[] = {
        {"whole numbers", "a,b\n1,-7\n2,+8\n", "a Integer, b Integer", {"int 1 | int -7", "int 2 | int 8"}},
        {"beyond 32 bits", "n\n2147483647\n2147483648\n", "n Largeint",
         {"qlonglong 2147483647", "qlonglong 2147483648"}},
        {"whole and decimal numbers", "x\n3\n2.5\n-1e3\n", "x Float", {"double 3", "double 2.5", "double -1000"}},
        {"leading zeros keep codes as text", "zip\n02134\n90210\n", "zip String(5)", {"QString 02134", "QString 90210"}},
        {"one word makes a column text", "v\n1\n2\nn/a\n", "v String(3)", {"QString 1", "QString 2", "QString n/a"}},
        {"special numbers are text", "v\nnan\ninf\n", "v String(3)", {"QString nan", "QString inf"}},
        {"dates", "d\n2024-02-29\n1999-12-31\n", "d Date", {"QDate 2024-02-29", "QDate 1999-12-31"}},
        {"impossible date is text", "d\n2023-02-29\n", "d String(10)", {"QString 2023-02-29"}},
        {"dates and date-times", "t\n2024-01-02\n2024-01-02 13:45:10\n2024-01-03T08:00:00.250\n", "t DateTime",
         {"QDateTime 2024-01-02T00:00:00.000Z", "QDateTime 2024-01-02T13:45:10.000Z",
          "QDateTime 2024-01-03T08:00:00.250Z"}},
        {"date-time with offset", "t\n2024-01-02T10:00:00+02:00\n", "t DateTime", {"QDateTime 2024-01-02T08:00:00.000Z"}},
        {"booleans", "f\ntrue\nFALSE\n\n", "f Boolean", {"bool true", "bool false"}},
        {"empty cells are NULL", "a,b,c\n1,,x\n,,\n", "a Integer, b String, c String(1)",
         {"int 1 | NULL | QString x", "NULL | NULL | NULL"}},
        {"missing trailing cells are NULL", "a,b,c\n1\n2,3,4,5\n", "a Integer, b Integer, c Integer",
         {"int 1 | NULL | NULL", "int 2 | int 3 | int 4"}},
        {"quoting", "s,n\n\"a, b\",1\n\"say \"\"hi\"\"\",2\n\"two\nlines\",3\n\"\",4\n", "s String(9), n Integer",
         {"QString a, b | int 1", "QString say \"hi\" | int 2", "QString two\nlines | int 3", "NULL | int 4"}},
        {"CRLF line ends and BOM", "\xEF\xBB\xBFid,name\r\n1,x\r\n2,y\r\n", "id Integer, name String(1)",
         {"int 1 | QString x", "int 2 | QString y"}},
        {"UTF-8 text", "city\nLindenbr\xC3\xBC" "ck\n", "city String(12)", {"QString Lindenbrück"}},
        {"invalid UTF-8 is Windows-1252", "caf\xE9\nna\xEFve \x80 5\n", "café String(9)", {"QString naïve € 5"}},
        {"Windows-1252 cells under an ASCII header", "name,n\nM\xFCller,1\ncaf\xE9,2\n", "name String(6), n Integer",
         {"QString Müller | int 1", "QString café | int 2"}},
        {"header names made distinct", "a,,A\n1,2,3\n", "a Integer, Field2 Integer, A_2 Integer",
         {"int 1 | int 2 | int 3"}},
        {"header only", "a,b\n", "a String, b String", {}},
        {"quotes inside unquoted text", "s,t\nx\"y,\"ab\"cd\n", "s String(3), t String(4)", {"QString x\"y | QString abcd"}},
        {"cells across the reads of the file",
         "s,n\n\"" + QByteArray(65530, 'x') + "\"\"y\",1\r\n" + QByteArray(70000, 'z') + ",2\r\n",
         "s String(70000), n Integer",
         {"QString " + QString(65530, u'x') + "\"y | int 1", "QString " + QString(70000, u'z') + " | int 2"}},
        {"a word in the second half makes a column text", "v\n1\n2\n3\n4\n5\n6\n7\n8\nn/a\n", "v String(3)",
         {"QString 1", "QString 2", "QString 3", "QString 4", "QString 5", "QString 6", "QString 7", "QString 8",
          "QString n/a"}},
        {"a quoted cell across the middle", "s,n\n1,1\n\"x\n2,2\n3,3\n4\",4\n5,5\n", "s String(11), n Integer",
         {"QString 1 | int 1", "QString x\n2,2\n3,3\n4 | int 4", "QString 5 | int 5"}},
        {"Windows-1252 in the second half only", "s\na\nb\nc\nd\ne\nf\ncaf\xE9\n", "s String(4)",
         {"QString a", "QString b", "QString c", "QString d", "QString e", "QString f", "QString café"}},
        {"blank lines and CRLF about the middle", "n\r\n1\r\n\r\n2\r\n\r\n\r\n3\r\n4\r\n", "n Integer",
         {"int 1", "int 2", "int 3", "int 4"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A large file is scanned in two halves on two threads: every case is
    // read both ways, split as near its middle as a line end allows.
    const qint64 largeFile = TCsvReader::ParallelScanBytes;
    for (const qint64 halves : {largeFile, qint64(1)}) {
        TCsvReader::ParallelScanBytes = halves;
        const std::string how = halves == 1 ? " (scanned in halves)" : "";
        for (const auto& c : cases) {
            const QString path = dir.filePath("t.csv");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.Text);
            file.close();
            const TTableContents table = ReadTable(path);
            EXPECT_EQ(DescribeFields(table.Fields), QString::fromUtf8(c.Fields)) << c.Name << how;
            QStringList rows;
            for (const QVariantList& row : table.Rows)
                rows << DescribeRow(row);
            EXPECT_EQ(rows, c.Rows) << c.Name << how;
            EXPECT_EQ(TCsvReader(path).RowCountEstimate(), c.Rows.size()) << c.Name << how;
        }
    }
    TCsvReader::ParallelScanBytes = largeFile;
}

// ---------------------------------------------------------------------------
// Bad input: a clear error naming the file.

TEST(TableFileTest, BadFilesRaiseErrorsNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray paradoxHeader(0x800, '\0');
    paradoxHeader[0x02] = 0x00;
    paradoxHeader[0x03] = 0x08; // header size 2048
    paradoxHeader[0x04] = 2;
    paradoxHeader[0x05] = 2;
    paradoxHeader[0x21] = 1;
    paradoxHeader[0x39] = 12; // record size stays 0
    const struct {
        const char* File;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"empty.csv", "", "Corrupt table file %1: no header row"},
        {"open.csv", "a,b\n1,\"never closed\n", "Corrupt table file %1: a quoted field runs to the end of the file"},
        {"empty.db", "", "Corrupt table file %1: file too short for a Paradox header"},
        {"zero.db", paradoxHeader, "Corrupt table file %1: record size 0"},
        {"empty.dbf", "", "Corrupt table file %1: file too short for an xBase header"},
        {"table.txt", "a\n1\n", "Cannot read table file %1: unknown file type"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.File);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        try {
            ReadTable(path);
            ADD_FAILURE() << c.File;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message).arg(path));
        }
    }
    for (const QString& path : {dir.filePath("missing.db"), dir.path()}) {
        try {
            OpenTableFile(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
    }
}

TEST(TableFileTest, HeaderThatPromisesMoreRecordsThanTheFileHoldsIsRefused)
{
    // Truncation after the header is found when the table is opened, not
    // after some rows have been handed out.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"CUSTOMER.db", "EMPLOYEE.dbf"}) {
        QFile source(QDir(SampleTables).filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() - 200));
        file.close();
        EXPECT_THROW(OpenTableFile(path), EDatabaseError) << name;
    }
}

// ---------------------------------------------------------------------------
// Corrupted and truncated variants of real files: each one reads, or raises
// EDatabaseError naming the file; none crashes, hangs or reads out of bounds
// (the sanitizer build checks the last two).

namespace {

// SplitMix64 with a fixed seed: the same variants on every run.
class TVariantRandom {
public:
    explicit TVariantRandom(quint64 seed) : FState(seed) {}
    quint64 Next()
    {
        quint64 z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(qsizetype count) { return count <= 0 ? 0 : int(Next() % quint64(count)); }

private:
    quint64 FState;
};

// Truncations at many lengths (all through the header, then spread over the
// rest), random byte changes (half of them in the header, where the sizes
// and counts are) and header numbers set to their largest values.
QList<QByteArray> Variants(const QByteArray& original, const QList<int>& numberOffsets, quint64 seed)
{
    QList<QByteArray> variants;
    TVariantRandom random(seed);
    const qsizetype header = qMin<qsizetype>(original.size(), 600);
    for (qsizetype length = 0; length < header; length += 7)
        variants << original.left(length);
    for (int i = 0; i < 40; ++i)
        variants << original.left(header + random.Below(original.size() - header));
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = original;
        const int changes = 1 + random.Below(8);
        for (int j = 0; j < changes; ++j) {
            const qsizetype range = (i % 2 == 0) ? header : bytes.size();
            bytes[random.Below(range)] = char(random.Next());
        }
        variants << bytes;
    }
    for (const int offset : numberOffsets) {
        for (const char fill : {'\xFF', '\x7F', '\0'}) {
            QByteArray bytes = original;
            for (int k = 0; k < 2 && offset + k < bytes.size(); ++k)
                bytes[offset + k] = fill;
            variants << bytes;
        }
    }
    return variants;
}

// A seed taken from the file name (FNV-1a), the same on every run.
quint64 FixedSeed(const QString& name)
{
    quint64 hash = 1469598103934665603ull;
    for (const QChar c : name) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return hash;
}

struct TCorruptionResult {
    int Variants = 0;
    int Read = 0;
    int Refused = 0;
};

// Writes each variant of FileName into a folder that also holds the
// companion files, and reads the table (FileName itself unless another is
// named) to the end.
TCorruptionResult ReadVariants(const QString& sourceFolder, const QString& fileName, const QList<int>& numberOffsets,
                               const QStringList& companions = {}, const QString& tableName = QString())
{
    TCorruptionResult result;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return result;
    }
    for (const QString& companion : companions)
        QFile::copy(QDir(sourceFolder).filePath(companion), dir.filePath(companion));
    QFile source(QDir(sourceFolder).filePath(fileName));
    if (!source.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << fileName.toStdString();
        return result;
    }
    const QByteArray original = source.readAll();
    const QString variantPath = dir.filePath(fileName);
    const QString path = dir.filePath(tableName.isEmpty() ? fileName : tableName);
    for (const QByteArray& variant : Variants(original, numberOffsets, FixedSeed(fileName))) {
        QFile file(variantPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "cannot write " << variantPath.toStdString();
            break;
        }
        file.write(variant);
        file.close();
        ++result.Variants;
        try {
            const std::unique_ptr<TCursor> cursor = OpenTableFile(path);
            const qsizetype fields = cursor->FieldDefs().size();
            QVariantList row;
            while (cursor->Next(row)) {
                if (row.size() != fields) {
                    ADD_FAILURE() << "row of " << row.size() << " values for " << fields << " fields";
                    break;
                }
            }
            ++result.Read;
        } catch (const EDatabaseError& e) {
            ++result.Refused;
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
    }
    return result;
}

} // namespace

TEST(TableFileCorruptionTest, ParadoxVariantsReadOrRaise)
{
    // Record size, header size, record count, block counts and numbers,
    // field count, and the first field descriptions.
    const QList<int> numbers = {0x00, 0x02, 0x04, 0x05, 0x06, 0x08, 0x0C, 0x0E, 0x10, 0x21, 0x39, 0x6A, 0x78, 0x7A};
    for (const char* file : {"CUSTOMER.db", "PARTS.db"}) {
        const TCorruptionResult result = ReadVariants(SampleTables, file, numbers);
        EXPECT_GE(result.Variants, 300) << file;
        EXPECT_GT(result.Read, 0) << file;
        EXPECT_GT(result.Refused, 0) << file;
    }
}

TEST(TableFileCorruptionTest, XBaseVariantsReadOrRaise)
{
    // Record count, header and record size, language driver, and the type,
    // width and decimals of the first fields.
    const QList<int> numbers = {0x00, 0x04, 0x06, 0x08, 0x0A, 0x1D, 0x2B, 0x30, 0x31, 0x4B, 0x50, 0x6B, 0x70};
    const struct {
        QString Folder;
        const char* File;
        QStringList Companions;
    } cases[] = {
        {SampleTables, "EMPLOYEE.dbf", {}},
        {RealDbfFiles, "people.dbf", {}},
        {RealDbfFiles, "memotest.dbf", {"memotest.FPT"}},
    };
    for (const auto& c : cases) {
        if (!QFile::exists(QDir(c.Folder).filePath(c.File)))
            continue;
        const TCorruptionResult result = ReadVariants(c.Folder, c.File, numbers, c.Companions);
        EXPECT_GE(result.Variants, 200) << c.File;
        EXPECT_GT(result.Read, 0) << c.File;
        EXPECT_GT(result.Refused, 0) << c.File;
    }
}

TEST(TableFileCorruptionTest, XBaseMemoFileVariantsReadOrRaise)
{
    if (!QFile::exists(QDir(RealDbfFiles).filePath("memotest.FPT")))
        GTEST_SKIP() << "no memo test file";
    // The memo file is the one damaged here; the table stays intact.
    const TCorruptionResult result =
        ReadVariants(RealDbfFiles, "memotest.FPT", {0x04, 0x06, 0x200, 0x204, 0x400, 0x404}, {"memotest.dbf"},
                     "memotest.dbf");
    EXPECT_GE(result.Variants, 200);
    EXPECT_EQ(result.Read, result.Variants) << "a damaged memo costs its value, not the table";
}

TEST(TableFileCorruptionTest, CsvVariantsReadOrRaise)
{
    const TCorruptionResult result = ReadVariants(SampleTables, "ITEMS.csv", {});
    EXPECT_GE(result.Variants, 300);
    EXPECT_GT(result.Read, 0);
}

// Another program truncating a table file in place while it is read used
// to end the whole program with SIGBUS (the file is read through a memory
// mapping). Each reader must raise a clear error instead, from a scan and
// from a row looked up, whichever pages it has touched before.
TEST(TableFileTest, AFileTruncatedWhileItIsReadRaisesInsteadOfCrashing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An xBase table of 4,000 records of 20 bytes: 20 pages.
    QList<QByteArray> records;
    for (int i = 0; i < 4000; ++i)
        records.append(QByteArray::number(i).leftJustified(20, ' '));
    WriteFile(dir.filePath("big.dbf"), VisualFoxProTable({{"NAME", 'C', 20, 0}}, records));
    ASSERT_TRUE(QFile::copy(SampleTables + "/ITEMS.csv", dir.filePath("ITEMS.csv")));
    ASSERT_TRUE(QFile::copy(SampleTables + "/ORDERS.db", dir.filePath("ORDERS.db")));

    const struct {
        const char* file;
        bool lookups; // read by looking rows up, as a join does
    } cases[] = {{"big.dbf", false}, {"big.dbf", true}, {"ITEMS.csv", false}, {"ITEMS.csv", true},
                 {"ORDERS.db", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.lookups ? " looked up" : " scanned"));
        const QString path = dir.filePath(c.file);
        const QByteArray original = [&] {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            return file.readAll();
        }();
        const std::unique_ptr<TCursor> cursor = OpenTableFile(path);
        QList<qint64> positions;
        QVariantList row;
        while (cursor->Next(row))
            positions.append(cursor->RowPosition());
        ASSERT_GT(positions.size(), 100);
        cursor->Rewind();
        ASSERT_TRUE(cursor->Next(row));
        if (c.lookups)
            cursor->SeekRow(positions.front());
        // Cut to its first 3,000 bytes, as a program rewriting it in place
        // would leave it for a moment.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 3000), 0);
        try {
            if (c.lookups) {
                for (qsizetype i = positions.size() - 1; i >= 0; --i) {
                    cursor->SeekRow(positions.at(i));
                    cursor->Value(0);
                }
            } else {
                while (cursor->Next(row)) {
                }
            }
            ADD_FAILURE() << "the rows were read to the end from a file of 3,000 bytes";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Table file " + path + " changed while it was being read");
        }
        WriteFile(path, original);
    }
}
