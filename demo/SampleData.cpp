/*
 * Generates the demo's sample tables as Paradox, xBase and CSV files. Row functions turn a table
 * seed and a row index into a QVariantList through TSampleRandom, and field lists describe the
 * matching columns in the same order; WriteSampleTable picks a writer by format and WriteTable
 * feeds it rows 0 to count-1, then calls Close. The three writers share an Append/Close shape but
 * no base class: TParadoxWriter fills one fixed-size record for pxlib and patches header bytes
 * after closing, TXBaseWriter writes each attribute through shapelib, and TCsvTableWriter buffers
 * text into a QSaveFile. The key ranges tie the tables together: CustNo and OrderNo start at 1001,
 * PartNo at 5001 and EmpNo comes from EmployeeNumber, and ORDERS and ITEMS draw their foreign keys
 * from those ranges.
 */
#include "SampleData.h"

#include "Exception.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTime>

#include <functional>
#include <iterator>

extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

using namespace orvoquery;

// Every row is computed from its table and index alone, through our own
// generator on 64-bit integer arithmetic: no standard library distribution
// (they differ between implementations) and no state carried from row to
// row, so a benchmark can produce row 900,000 without the ones before it.

namespace {

// SplitMix64, seeded by table and row.
class TSampleRandom {
public:
    // Mixes table and row into one starting state, so each (table, row) pair has its own sequence;
    // index + 1 gives row 0 a nonzero row term.
    TSampleRandom(quint64 table, quint64 index)
        : FState(table * 0x9E3779B97F4A7C15ull ^ (index + 1) * 0xD1B54A32D192ED03ull)
    {
    }

    // Each call consumes one value, so the order of draws inside a row function decides every
    // later field of that row; inserting a draw changes that row's later fields but no other row.
    quint64 Next()
    {
        quint64 z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Maps a draw to 0 to count-1; count must be at least 1, as a zero count would divide by zero.
    int Below(int count) { return int(Next() % quint64(count)); }
    // Inclusive at both ends: Between(1, 4) is 1 plus Below(4), so 1 to 4.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // N is deduced from the array type, so a word list can grow without a count to keep in step.
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(int(N))]; }

private:
    quint64 FState;
};

// Each table gets its own seed, so the same row index in two tables draws unrelated values;
// changing one regenerates that whole table.
enum : quint64 { CustomerTable = 1, OrderTable = 2, EmployeeTable = 3, PartTable = 4, ItemTable = 5 };

// State is null for countries whose places have no state, and SampleCustomerRow then writes a NULL
// State.
struct TPlace {
    const char* City;
    const char* State;
};

// PlaceCount must equal the length of Places, because SampleCustomerRow indexes Places with
// Below(PlaceCount).
struct TCountry {
    const char* Name;
    const char* Dial;
    const TPlace* Places;
    int PlaceCount;
};

// Invented places; the US states and Canadian provinces are real codes so
// that criteria on them read naturally.
const TPlace UsPlaces[] = {
    {"Harbor Point", "OR"}, {"Millbrook Falls", "VT"}, {"Cedar Bluff", "TX"}, {"Lake Orrin", "MN"},
    {"Redfield Springs", "CO"}, {"Port Alder", "WA"}, {"Briar Glen", "NC"}, {"Sandy Hollow", "AZ"},
    {"Maple Ferry", "OH"}, {"Dunmore Bay", "CA"}, {"Quarry Hill", "PA"}, {"Elk Crossing", "MT"},
};
const TPlace CanadaPlaces[] = {{"Kettle River", "BC"}, {"Pine Harbour", "ON"}, {"Lac-Sauvage", "QC"}};
const TPlace UkPlaces[] = {{"Ashby Marsh", nullptr}, {"Little Wendle", nullptr}, {"Kingsbridge Vale", nullptr}};
const TPlace GermanPlaces[] = {{"Lindenbrück", nullptr}, {"Oberwiesel", nullptr}, {"Kranzfeld", nullptr}};
const TPlace FrenchPlaces[] = {{"Saint-Aubrac", nullptr}, {"Bréville", nullptr}, {"Montclair-sur-Loue", nullptr}};
const TPlace DutchPlaces[] = {{"Veenhoven", nullptr}, {"Oosterkade", nullptr}};
const TPlace AustralianPlaces[] = {{"Wattle Creek", "NSW"}, {"Coral Bend", "QLD"}};

const TCountry OtherCountries[] = {
    {"Canada", "+1", CanadaPlaces, 3},       {"UK", "+44", UkPlaces, 3},
    {"Germany", "+49", GermanPlaces, 3},     {"France", "+33", FrenchPlaces, 3},
    {"Netherlands", "+31", DutchPlaces, 2},  {"Australia", "+61", AustralianPlaces, 2},
};
// Kept out of OtherCountries so SampleCustomerRow can choose it by row index instead of by draw.
const TCountry UnitedStates = {"US", "+1", UsPlaces, 12};

// There are 28 names; SampleCustomerRow pairs them with the 7 kinds below so that 196 consecutive
// customers all get different company names.
const char* const CompanyNames[] = {
    "Copperline", "Kestrel", "Bluefen", "Amberly", "Driftmoor", "Saltwick", "Granite Hollow",
    "Larkspur", "Thornbury", "Wrenfield", "Oakhaven", "Marrow Creek", "Silverbeck", "Fernwood",
    "Ridgeway", "Hollowell", "Brightwater", "Quillon", "Stonemere", "Tidewell", "Ashcombe",
    "Redmarsh", "Cobalt Ridge", "Juniper Row", "Falconcrest", "Mossbank", "Halden", "Pebblebrook",
};
const char* const CompanyKinds[] = {
    "Cycles", "Wheelworks", "Bike Supply", "Velo Trading", "Cycle Parts", "Outfitters", "Bicycle Co.",
};
const char* const Streets[] = {
    "Quarry", "Orchard", "Beacon", "Tannery", "Lantern", "Mill", "Harrow", "Foundry", "Willow", "Kiln",
};
const char* const StreetKinds[] = {"Street", "Road", "Lane", "Avenue", "Way"};
const char* const FirstNames[] = {
    "Mara", "Tobin", "Elise", "Corwin", "Anja", "Rafe", "Lucia", "Henrik", "Odette", "Silas",
    "Priya", "Jonah", "Greta", "Emil", "Noor", "Felix", "Ines", "Marek", "Talia", "Bram",
};
const char* const LastNames[] = {
    "Ashdown", "Vell", "Quarrie", "Lindqvist", "Marchetti", "Okafor", "Brenner", "Delacroix", "Haverly", "Strand",
    "Novak", "Pell", "Castellan", "Wexford", "Aldine", "Moreau", "Kessler", "Tamsin", "Rooke", "Baird",
};
const char* const PartNames[] = {
    "Chainring", "Derailleur", "Brake Lever", "Crankset", "Headset", "Saddle", "Seatpost", "Handlebar",
    "Pedal Set", "Cassette", "Hub", "Rim", "Spoke Kit", "Tire", "Inner Tube", "Bottom Bracket", "Stem",
    "Bar Tape", "Fork", "Frame Bag",
};
const char* const PartLines[] = {"Trail", "Road", "City"};
// Rates are in percent and are shared by customers and orders.
const double TaxRates[] = {0.0, 4.5, 6.0, 7.25, 8.5};

// The literals are UTF-8 (the German and French places have accented letters), so they are decoded
// as UTF-8.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Amounts stay in integer cents until this point: 123456 becomes 1234.56.
QVariant Money(qint64 cents) { return double(cents) / 100.0; }

// Size is the character width for strings and the decimal count for BCD; other types leave it at
// 0.
TFieldDef Def(const char* name, TFieldType type, int size = 0)
{
    return TFieldDef{Text(name), type, size};
}

QList<TFieldDef> EmployeeFields()
{
    return {Def("EmpNo", TFieldType::ftSmallint), Def("FirstName", TFieldType::ftString, 15),
            Def("LastName", TFieldType::ftString, 20), Def("PhoneExt", TFieldType::ftString, 4),
            Def("HireDate", TFieldType::ftDate), Def("Salary", TFieldType::ftFloat),
            Def("Active", TFieldType::ftBoolean)};
}

// EmpNo runs 2, 5, 8 and so on; SampleOrderRow goes through this function too, so every order's
// EmpNo exists in EMPLOYEE.
int EmployeeNumber(int index) { return 2 + index * 3; }

QVariantList EmployeeRow(int index)
{
    TSampleRandom random(EmployeeTable, index);
    // 7 and 11 share no factor with 20, so 20 consecutive employees get 20 different first names
    // and 20 different last names; index 0 takes FirstNames[3] and LastNames[5].
    const QString first = Text(FirstNames[(index * 7 + 3) % 20]);
    const QString last = Text(LastNames[(index * 11 + 5) % 20]);
    const QDate hired = QDate(2010, 1, 4).addDays(random.Below(13 * 365));
    // Salary in cents is 3,200,000 plus 0 to 6,299 thousands, that is 32,000.00 to 94,990.00 in
    // steps of 10.00.
    const qint64 salary = 3200000 + qint64(random.Below(6300)) * 1000;
    // Values follow the order of EmployeeFields; Active is false only when Below(10) draws 0,
    // about one employee in ten.
    return {EmployeeNumber(index), first, last, QString::number(random.Between(100, 499)), hired,
            Money(salary), random.Below(10) != 0};
}

// A PARTS table that uses the remaining Paradox field kinds: short, BCD,
// Boolean, time and time stamp. The BCD field's size is its decimals.
QList<TFieldDef> PartFields()
{
    return {Def("PartNo", TFieldType::ftInteger), Def("Description", TFieldType::ftString, 30),
            Def("OnHand", TFieldType::ftSmallint), Def("OnOrder", TFieldType::ftSmallint),
            Def("Cost", TFieldType::ftCurrency), Def("ListPrice", TFieldType::ftCurrency),
            Def("Weight", TFieldType::ftBCD, 3), Def("Discontinued", TFieldType::ftBoolean),
            Def("AddedAt", TFieldType::ftDateTime), Def("PickTime", TFieldType::ftTime)};
}

QVariantList PartRow(int index)
{
    TSampleRandom random(PartTable, index);
    // The line cycles every row and the name every third row: index 4 gives PartLines[1] and
    // PartNames[1], "Road Derailleur", and 60 consecutive parts all differ.
    const QString description = Text(PartLines[index % 3]) + u' ' + Text(PartNames[index / 3 % 20]);
    const qint64 cost = 250 + qint64(random.Below(40000));
    // Integer arithmetic truncates: a cost of 1000 with factor 150 gives 1500, a markup of 40 to
    // 119 percent.
    const qint64 price = cost * (140 + random.Below(80)) / 100;
    const int grams = random.Between(15, 4800);
    // The BCD weight goes in as decimal text: 1234 grams gives "1.234", and 15 grams gives "0.015"
    // through the zero padding to three digits.
    const QString weight = QStringLiteral("%1.%2").arg(grams / 1000).arg(grams % 1000, 3, 10, QLatin1Char('0'));
    // Built in UTC, so the date() and time() that Put reads back are exactly the values drawn
    // here, whatever the machine's time zone.
    const QDateTime added(QDate(2018, 3, 1).addDays(random.Below(1500)),
                          QTime(8, 0).addSecs(random.Below(10 * 3600)), Qt::UTC);
    const QTime pick = QTime(0, 0).addSecs(random.Between(20, 900));
    // About one part in four is on order with 5 to 200 units; the rest get 0, which the row stores
    // as NULL.
    const int onOrder = random.Below(4) == 0 ? random.Between(5, 200) : 0;
    return {5001 + index, description, random.Between(0, 900),
            onOrder == 0 ? QVariant() : QVariant(onOrder), Money(cost), Money(price), weight,
            random.Below(12) == 0, added, pick};
}

// Pairs a long field name with the name of at most 10 characters used in xBase files.
struct TNamedFields {
    const char* Name;
    const char* XBaseName;
};

// xBase names are limited to 10 characters.
const TNamedFields ShortNames[] = {
    {"LastInvoiceDate", "LastInvDat"},
    {"PaymentMethod", "PayMethod"},
};

// Used by both binary writers for string values, one byte per character.
QByteArray Windows1252(const QString& text)
{
    // Made once: finding a converter by name costs more than the text.
    thread_local QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    // Falls back to Latin-1 when Qt has no windows-1252 converter; the two agree on the accented
    // letters used in these tables.
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

// Paradox tables through pxlib's writer, version 7 format, code page 1252.
class TParadoxWriter {
public:
    // Removing an old file first lets PX_create_file start from an empty table. The type and
    // length given to each field fix the record layout that Append walks, so they must stay in
    // step with StoredSize.
    TParadoxWriter(const QString& path, const QList<TFieldDef>& fields) : FPath(path), FFields(fields)
    {
        QFile::remove(path);
        FDoc = PX_new();
        if (!FDoc)
            throw Exception(FormatMessage("Cannot create %s", {path}));
        // pxlib takes over the field array and the names and frees them
        // with its own allocator in PX_delete.
        auto* pxFields = static_cast<pxfield_t*>(
            FDoc->malloc(FDoc, sizeof(pxfield_t) * size_t(fields.size()), const_cast<char*>("fields")));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            pxfield_t& field = pxFields[i];
            // Field names go in as Latin-1 bytes, while string values go through Windows1252.
            field.px_fname = PX_strdup(FDoc, fields.at(i).Name.toLatin1().constData());
            field.px_fdc = 0;
            switch (fields.at(i).DataType) {
            case TFieldType::ftSmallint: field.px_ftype = pxfShort; field.px_flen = 2; break;
            case TFieldType::ftInteger: field.px_ftype = pxfLong; field.px_flen = 4; break;
            case TFieldType::ftFloat: field.px_ftype = pxfNumber; field.px_flen = 8; break;
            case TFieldType::ftCurrency: field.px_ftype = pxfCurrency; field.px_flen = 8; break;
            case TFieldType::ftBCD:
                field.px_ftype = pxfBCD;
                field.px_flen = 17;
                // For BCD, the field list's Size holds the number of decimals, 3 for Weight, while
                // the stored length stays 17.
                field.px_fdc = fields.at(i).Size;
                break;
            case TFieldType::ftBoolean: field.px_ftype = pxfLogical; field.px_flen = 1; break;
            case TFieldType::ftDate: field.px_ftype = pxfDate; field.px_flen = 4; break;
            case TFieldType::ftTime: field.px_ftype = pxfTime; field.px_flen = 4; break;
            case TFieldType::ftDateTime: field.px_ftype = pxfTimestamp; field.px_flen = 8; break;
            // Strings and any type not listed become alpha fields of Size characters.
            default: field.px_ftype = pxfAlpha; field.px_flen = fields.at(i).Size; break;
            }
        }
        // The document is freed here because a constructor that throws never reaches the
        // destructor.
        if (PX_create_file(FDoc, pxFields, int(fields.size()), QFile::encodeName(path).constData(),
                           pxfFileTypNonIndexDB) < 0) {
            PX_delete(FDoc);
            throw Exception(FormatMessage("Cannot create %s", {path}));
        }
        // The table name is the file name without its suffix: PARTS.db gives PARTS.
        PX_set_parameter(FDoc, "tablename", QFileInfo(path).completeBaseName().toLatin1().constData());
        PX_set_value(FDoc, "codepage", 1252);
        // One record-sized buffer, cleared and refilled by each Append.
        FRecord.resize(PX_get_recordsize(FDoc));
    }

    // Closes only if Close did not, as after an exception midway; that file keeps pxlib's header
    // without the patches Close makes.
    ~TParadoxWriter()
    {
        if (FDoc) {
            PX_close(FDoc);
            PX_delete(FDoc);
        }
    }

    // row must hold at least one value per field, in field order; any extra values are ignored.
    void Append(const QVariantList& row)
    {
        // Zeroing the whole record first is what makes a skipped field read back as NULL.
        FRecord.fill('\0');
        char* data = FRecord.data();
        for (qsizetype i = 0; i < FFields.size(); ++i) {
            const QVariant& value = row.at(i);
            const TFieldDef& field = FFields.at(i);
            // NULL is a field left at zero bytes.
            if (!value.isNull())
                Put(field, value, data);
            // The offset advances for NULL fields too, so each field starts at the sum of the
            // earlier fields' sizes.
            data += StoredSize(field);
        }
        if (PX_put_record(FDoc, FRecord.data()) < 0)
            throw Exception(FormatMessage("Cannot write to %s", {FPath}));
    }

    // Call once after the last Append. The pxlib document is released before the file is reopened
    // as a plain QFile to patch its header.
    void Close()
    {
        PX_close(FDoc);
        PX_delete(FDoc);
        FDoc = nullptr;
        // pxlib stamps the header with the time of writing and fills the
        // pointer slots, which Paradox ignores on reading, with addresses of
        // its own memory. Zeroing both makes every build write the same bytes.
        const int fields = int(FFields.size());
        const struct {
            qint64 Offset;
            int Size;
        } volatileBytes[] = {
            {0x30, 8},                           // table name and field info pointers
            {0x60, 4},                           // update time
            {0x78 + 2 * fields, 4 + 4 * fields}, // table name and field name pointers
        };
        QFile file(FPath);
        if (!file.open(QIODevice::ReadWrite))
            throw Exception(FormatMessage("Cannot write to %s", {FPath}));
        for (const auto& range : volatileBytes) {
            // Each range is overwritten with zeros, and a short write counts as a failure.
            if (!file.seek(range.Offset) || file.write(QByteArray(range.Size, '\0')) != range.Size)
                throw Exception(FormatMessage("Cannot write to %s", {FPath}));
        }
        // Every sample table is written in the order of its first field,
        // whose values are unique: it is the table's primary key, as a keyed
        // table's header says (file type 0, one key field). pxlib writes no
        // keyed tables itself; the primary index file is left out, as the
        // tables are only read.
        const char keyed[] = {0x00};
        const char oneKeyField[] = {0x01, 0x00};
        if (!file.seek(0x04) || file.write(keyed, 1) != 1 || !file.seek(0x23) || file.write(oneKeyField, 2) != 2)
            throw Exception(FormatMessage("Cannot write to %s", {FPath}));
    }

private:
    // Must match the lengths the constructor gives pxlib, or Append would place every later field
    // at the wrong offset.
    static int StoredSize(const TFieldDef& field)
    {
        switch (field.DataType) {
        case TFieldType::ftSmallint: return 2;
        case TFieldType::ftInteger:
        case TFieldType::ftDate:
        case TFieldType::ftTime: return 4;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftDateTime: return 8;
        case TFieldType::ftBCD: return 17;
        case TFieldType::ftBoolean: return 1;
        default: return field.Size;
        }
    }

    void Put(const TFieldDef& field, const QVariant& value, char* data)
    {
        // Paradox counts days from 1 January of year 1 as day 1.
        constexpr qint64 dayZero = 1721425;
        switch (field.DataType) {
        case TFieldType::ftSmallint: PX_put_data_short(FDoc, data, 2, short(value.toInt())); break;
        case TFieldType::ftInteger: PX_put_data_long(FDoc, data, 4, value.toInt()); break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: PX_put_data_double(FDoc, data, 8, value.toDouble()); break;
        case TFieldType::ftBCD: {
            QByteArray text = value.toString().toLatin1();
            PX_put_data_bcd(FDoc, data, field.Size, text.data());
            break;
        }
        case TFieldType::ftBoolean: PX_put_data_byte(FDoc, data, 1, value.toBool() ? 1 : 0); break;
        case TFieldType::ftDate:
            PX_put_data_long(FDoc, data, 4, int(value.toDate().toJulianDay() - dayZero));
            break;
        // Time is stored as milliseconds since midnight: 08:30:00 becomes 30,600,000.
        case TFieldType::ftTime: PX_put_data_long(FDoc, data, 4, value.toTime().msecsSinceStartOfDay()); break;
        case TFieldType::ftDateTime: {
            const QDateTime moment = value.toDateTime();
            // A time stamp uses the same day count as dates: the day number times 86,400,000, plus
            // the time of day in milliseconds.
            const double msecs = double(moment.date().toJulianDay() - dayZero) * 86400000.0
                                 + moment.time().msecsSinceStartOfDay();
            PX_put_data_double(FDoc, data, 8, msecs);
            break;
        }
        default: {
            // Encoded first, then cut to Size bytes, so a 35-character value in a 30-character
            // field keeps its first 30 characters.
            QByteArray text = Windows1252(value.toString()).left(field.Size);
            PX_put_data_alpha(FDoc, data, field.Size, text.data());
            break;
        }
        }
    }

    QString FPath;
    QList<TFieldDef> FFields;
    pxdoc_t* FDoc = nullptr;
    QByteArray FRecord;
};

// xBase tables through shapelib, language driver 0x57 (Windows-1252).
class TXBaseWriter {
public:
    // Fields are added in list order. Numbers, dates and logicals get fixed widths; strings and
    // unlisted types are character fields of Size.
    TXBaseWriter(const QString& path, const QList<TFieldDef>& fields) : FPath(path), FFields(fields)
    {
        QFile::remove(path);
        FHandle = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
        if (!FHandle)
            throw Exception(FormatMessage("Cannot create %s", {path}));
        for (const TFieldDef& field : fields) {
            // Long names go through SampleXBaseFieldName, so LastInvoiceDate is stored as
            // LastInvDat.
            const QByteArray name = SampleXBaseFieldName(field.Name).toLatin1();
            char type = 'C';
            int width = field.Size;
            int decimals = 0;
            switch (field.DataType) {
            case TFieldType::ftSmallint: type = 'N'; width = 4; break;
            case TFieldType::ftInteger: type = 'N'; width = 9; break;
            // Two decimals cover every floating value generated here, such as the 7.25 tax rate
            // and the salaries.
            case TFieldType::ftFloat: type = 'N'; width = 10; decimals = 2; break;
            case TFieldType::ftCurrency: type = 'N'; width = 12; decimals = 2; break;
            case TFieldType::ftDate: type = 'D'; width = 8; break;
            case TFieldType::ftBoolean: type = 'L'; width = 1; break;
            default: break;
            }
            if (DBFAddNativeFieldType(FHandle, name.constData(), type, width, decimals) < 0)
                throw Exception(FormatMessage("Cannot create %s", {path}));
        }
    }

    ~TXBaseWriter()
    {
        if (FHandle)
            DBFClose(FHandle);
    }

    void Append(const QVariantList& row)
    {
        // Records are numbered from 0 in the order Append is called.
        const int record = FRecords++;
        for (qsizetype i = 0; i < FFields.size(); ++i) {
            const QVariant& value = row.at(i);
            const int field = int(i);
            int ok = 0;
            // A NULL uses shapelib's own null value for the field instead of a typed write.
            if (value.isNull()) {
                ok = DBFWriteNULLAttribute(FHandle, record, field);
            } else {
                switch (FFields.at(i).DataType) {
                case TFieldType::ftSmallint:
                case TFieldType::ftInteger: ok = DBFWriteIntegerAttribute(FHandle, record, field, value.toInt()); break;
                case TFieldType::ftFloat:
                case TFieldType::ftCurrency: ok = DBFWriteDoubleAttribute(FHandle, record, field, value.toDouble()); break;
                case TFieldType::ftBoolean:
                    ok = DBFWriteLogicalAttribute(FHandle, record, field, value.toBool() ? 'T' : 'F');
                    break;
                case TFieldType::ftDate: {
                    // shapelib formats date fields like numbers, so the date
                    // goes in as the number yyyymmdd.
                    const QDate date = value.toDate();
                    // Example: 5 March 2023 becomes 20230305.
                    ok = DBFWriteIntegerAttribute(FHandle, record, field,
                                                  date.year() * 10000 + date.month() * 100 + date.day());
                    break;
                }
                default:
                    ok = DBFWriteStringAttribute(FHandle, record, field, Windows1252(value.toString()).constData());
                    break;
                }
            }
            // shapelib returns 0 when a value could not be written, and the first such field stops
            // the table.
            if (!ok)
                throw Exception(FormatMessage("Cannot write to %s", {FPath}));
        }
    }

    // Closing finishes the file; clearing the handle keeps the destructor from closing it a second
    // time.
    void Close()
    {
        DBFClose(FHandle);
        FHandle = nullptr;
    }

private:
    QString FPath;
    QList<TFieldDef> FFields;
    DBFHandle FHandle = nullptr;
    int FRecords = 0;
};

// Rows are requested by index from 0 to count-1 and appended in that order. If any step throws,
// Close is skipped and the writer's destructor cleans up.
template <typename TWriter, typename TRows>
void WriteTable(const QString& path, const QList<TFieldDef>& fields, int count, TRows rows)
{
    TWriter writer(path, fields);
    for (int i = 0; i < count; ++i)
        writer.Append(rows(i));
    writer.Close();
}

QString CsvCell(const QString& text)
{
    // Only commas, double quotes and line feeds force quoting; other text is written as it is.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled inside outer quotes: a "b" becomes "a ""b""".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The same rows as a CSV file, for comparing the formats' readers (and
// other programs that read CSV) on equal data.
class TCsvTableWriter {
public:
    // The header line is built from the field names; nothing reaches the file until the buffer
    // passes 1 MiB or Close runs.
    TCsvTableWriter(const QString& path, const QList<TFieldDef>& fields) : FFile(path)
    {
        if (!FFile.open(QIODevice::WriteOnly))
            throw Exception(FormatMessage("Cannot create %s", {path}));
        QStringList names;
        for (const TFieldDef& field : fields)
            names.append(CsvCell(field.Name));
        FText = names.join(u',').toUtf8() + '\n';
    }

    void Append(const QVariantList& values)
    {
        // A comma goes before every cell but the first, and a NULL leaves its cell empty, so each
        // line has one cell per value.
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                FText += ',';
            const QVariant& value = values.at(i);
            if (value.isNull())
                continue;
            // Dates are written as ISO text such as 2023-01-02; any other value goes through
            // toString with CSV quoting.
            FText += value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate).toUtf8()
                                                         : CsvCell(value.toString()).toUtf8();
        }
        FText += '\n';
        // 1 << 20 is 1,048,576 bytes, which caps the buffer on large benchmark tables.
        if (FText.size() > (1 << 20))
            Flush();
    }

    // commit() puts the finished file in place. A writer destroyed without Close discards its
    // output, because QSaveFile drops uncommitted data and leaves an older file unchanged.
    void Close()
    {
        Flush();
        if (!FFile.commit())
            throw Exception(FormatMessage("Cannot write to %s", {FFile.fileName()}));
    }

private:
    void Flush()
    {
        if (FFile.write(FText) != FText.size())
            throw Exception(FormatMessage("Cannot write to %s", {FFile.fileName()}));
        FText.clear();
    }

    QSaveFile FFile;
    QByteArray FText;
};

} // namespace

// Adds the suffix that matches the format and passes the row function to the matching writer.
void WriteSampleTable(TSampleFormat format, const QString& pathWithoutSuffix, const QList<TFieldDef>& fields, int count,
                      const std::function<QVariantList(int)>& rows)
{
    switch (format) {
    case TSampleFormat::Paradox:
        WriteTable<TParadoxWriter>(pathWithoutSuffix + QStringLiteral(".db"), fields, count, rows);
        break;
    case TSampleFormat::XBase:
        WriteTable<TXBaseWriter>(pathWithoutSuffix + QStringLiteral(".dbf"), fields, count, rows);
        break;
    case TSampleFormat::Csv:
        WriteTable<TCsvTableWriter>(pathWithoutSuffix + QStringLiteral(".csv"), fields, count, rows);
        break;
    }
}

namespace {

// ITEMS: one to four lines per order of the demo's ORDERS table.
void WriteItems(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(FormatMessage("Cannot create %s", {path}));
    // The header and all lines are gathered in memory and written at once at the end.
    QByteArray text = "OrderNo,ItemNo,PartNo,Qty,Discount,Backordered,Note\n";
    const char* const discounts[] = {"0", "0", "0", "0.05", "0.1", "0.15"};
    const char* const notes[] = {"Gift wrap", "Leave at the back door, \"side gate\"", "Call before delivery"};
    // One group of lines per order, with OrderNo from 1001 on, matching the default ORDERS table.
    for (int order = 0; order < SampleOrderCount; ++order) {
        TSampleRandom random(ItemTable, order);
        const int items = random.Between(1, 4);
        // ItemNo restarts at 1 in each order.
        for (int item = 1; item <= items; ++item) {
            // About one line in 15 gets a note; CsvCell quotes the one that holds a comma and
            // quotes.
            const QString note = random.Below(15) == 0 ? CsvCell(Text(random.Pick(notes))) : QString();
            // PartNo is drawn from the range PartRow numbers PARTS with, 5001 onward. Three of the
            // six discounts are "0", so half of the lines have none.
            text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7\n")
                        .arg(1001 + order)
                        .arg(item)
                        .arg(5001 + random.Below(SamplePartCount))
                        .arg(random.Between(1, 20))
                        .arg(Text(random.Pick(discounts)))
                        .arg(random.Below(10) == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                        .arg(note)
                        .toUtf8();
        }
    }
    if (file.write(text) != text.size() || !file.commit())
        throw Exception(FormatMessage("Cannot write to %s", {path}));
}

} // namespace

// The order and count must match the values of SampleCustomerRow: both have 13 entries.
QList<TFieldDef> SampleCustomerFields()
{
    return {Def("CustNo", TFieldType::ftInteger),      Def("Company", TFieldType::ftString, 30),
            Def("Addr1", TFieldType::ftString, 30),    Def("Addr2", TFieldType::ftString, 30),
            Def("City", TFieldType::ftString, 20),     Def("State", TFieldType::ftString, 20),
            Def("Zip", TFieldType::ftString, 10),      Def("Country", TFieldType::ftString, 20),
            Def("Phone", TFieldType::ftString, 15),    Def("Fax", TFieldType::ftString, 15),
            Def("Contact", TFieldType::ftString, 25),  Def("TaxRate", TFieldType::ftFloat),
            Def("LastInvoiceDate", TFieldType::ftDate)};
}

// 12 fields, in the order SampleOrderRow returns its values.
QList<TFieldDef> SampleOrderFields()
{
    return {Def("OrderNo", TFieldType::ftInteger),      Def("CustNo", TFieldType::ftInteger),
            Def("SaleDate", TFieldType::ftDate),        Def("ShipDate", TFieldType::ftDate),
            Def("EmpNo", TFieldType::ftInteger),        Def("ShipVia", TFieldType::ftString, 7),
            Def("Terms", TFieldType::ftString, 6),      Def("PaymentMethod", TFieldType::ftString, 7),
            Def("ItemsTotal", TFieldType::ftCurrency),  Def("TaxRate", TFieldType::ftFloat),
            Def("Freight", TFieldType::ftCurrency),     Def("AmountPaid", TFieldType::ftCurrency)};
}

// Returns the listed short name if there is one, else the first 10 characters: Description would
// become Descriptio.
QString SampleXBaseFieldName(const QString& name)
{
    for (const TNamedFields& names : ShortNames) {
        if (name == QLatin1String(names.Name))
            return QLatin1String(names.XBaseName);
    }
    return name.left(10);
}

QVariantList SampleCustomerRow(int index)
{
    TSampleRandom random(CustomerTable, index);
    // Exactly every third customer is in the US, the others spread over six
    // more countries.
    const TCountry& country = index % 3 == 0 ? UnitedStates : random.Pick(OtherCountries);
    // The place is drawn only from the chosen country's own list.
    const TPlace& place = country.Places[random.Below(country.PlaceCount)];
    const int names = int(std::size(CompanyNames));
    // The name cycles every 28 rows; the kind index adds index / 28, shifting it each cycle. Since
    // 28 is a multiple of 7, without that shift each name would always get the same kind; with it,
    // 196 consecutive customers differ. Index 30 gives Bluefen Velo Trading.
    const QString company = Text(CompanyNames[index % names]) + u' '
                            + Text(CompanyKinds[(index / names + index) % int(std::size(CompanyKinds))]);
    QString street;
    // German and French addresses use their own street pattern and so make fewer draws, which
    // changes only this row's later values.
    if (country.Name == QLatin1String("Germany"))
        street = QStringLiteral("Mühlenstraße %1").arg(random.Between(1, 120));
    else if (country.Name == QLatin1String("France"))
        street = QStringLiteral("%1 rue des Forges").arg(random.Between(1, 80));
    else
        street = QStringLiteral("%1 %2 %3").arg(random.Between(10, 4999)).arg(Text(random.Pick(Streets)),
                                                                           Text(random.Pick(StreetKinds)));
    // About a quarter of the customers get a suite in Addr2; the rest leave it NULL.
    const QVariant suite = random.Below(4) == 0 ? QVariant(QStringLiteral("Suite %1").arg(random.Between(100, 950)))
                                                : QVariant();
    // Zip codes run from 10000 to 99899 in every country.
    const QString zip = QStringLiteral("%1").arg(random.Between(10000, 99899));
    const QString phone = QStringLiteral("%1 555-%2").arg(Text(country.Dial)).arg(random.Between(1000, 9999));
    // About half of the customers have a fax, with the same dial code as their phone.
    const QVariant fax = random.Below(2) == 0 ? QVariant(QStringLiteral("%1 555-%2").arg(Text(country.Dial)).arg(random.Between(1000, 9999)))
                                              : QVariant();
    const QString contact = Text(random.Pick(FirstNames)) + u' ' + Text(random.Pick(LastNames));
    const QDate lastInvoice = QDate(2023, 1, 2).addDays(random.Below(360));
    return {1001 + index,
            company,
            street,
            suite,
            Text(place.City),
            place.State ? QVariant(Text(place.State)) : QVariant(),
            zip,
            Text(country.Name),
            phone,
            fax,
            contact,
            random.Pick(TaxRates),
            lastInvoice};
}

QVariantList SampleOrderRow(int index, int customers)
{
    TSampleRandom random(OrderTable, index);
    // custNo lies between 1001 and 1000 + customers, the range WriteOrdersData writes with the
    // same count.
    const int custNo = 1001 + random.Below(customers);
    const QDate sold = QDate(2020, 1, 2).addDays(random.Below(4 * 365));
    // About one order in 30 is unshipped, with a NULL ShipDate; the rest ship 1 to 10 days after
    // the sale.
    const QVariant shipped = random.Below(30) == 0 ? QVariant() : QVariant(sold.addDays(random.Between(1, 10)));
    const int employee = EmployeeNumber(random.Below(SampleEmployeeCount));
    const char* const shipVia[] = {"Freight", "Courier", "Post", "Pickup"};
    const char* const terms[] = {"Net 30", "Net 15", "COD", "Prepd"};
    const char* const payment[] = {"Credit", "Check", "Cash", "Invoice", "Wire"};
    // About 28% of the orders are large (5,000 and more), so that a
    // criterion on ItemsTotal selects some of them but not all.
    const qint64 itemsTotal = random.Below(100) < 28 ? 500000 + qint64(random.Below(2000000))
                                                     : 2000 + qint64(random.Below(497999));
    const double taxRate = random.Pick(TaxRates);
    const qint64 freight = 500 + qint64(random.Below(25000));
    // Tax is rounded to the nearest cent before freight is added: 100000 cents at 7.25 percent
    // adds 7250.
    const qint64 due = itemsTotal + qint64(double(itemsTotal) * taxRate / 100.0 + 0.5) + freight;
    const int paying = random.Below(10);
    // Eight orders in ten are paid in full, one in ten by half (rounded down to the cent) and one
    // in ten not at all.
    const qint64 paid = paying < 8 ? due : (paying == 8 ? due / 2 : 0);
    return {1001 + index,
            custNo,
            sold,
            shipped,
            employee,
            Text(random.Pick(shipVia)),
            Text(random.Pick(terms)),
            Text(random.Pick(payment)),
            Money(itemsTotal),
            taxRate,
            Money(freight),
            Money(paid)};
}

void WriteSampleData(const QString& folder)
{
    const QDir dir(folder);
    // mkpath creates the folder and any missing parents, and succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral(".")))
        throw Exception(FormatMessage("Cannot create folder %s", {folder}));
    // The demo set writes CUSTOMER, ORDERS and PARTS as Paradox, EMPLOYEE as xBase and ITEMS as
    // CSV, so each reader has data.
    WriteOrdersData(folder, SampleCustomerCount, SampleOrderCount, TSampleFormat::Paradox);
    WriteSampleTable(TSampleFormat::Paradox, dir.filePath(QStringLiteral("PARTS")), PartFields(), SamplePartCount,
                     PartRow);
    WriteSampleTable(TSampleFormat::XBase, dir.filePath(QStringLiteral("EMPLOYEE")), EmployeeFields(),
                     SampleEmployeeCount, EmployeeRow);
    WriteItems(dir.filePath(QStringLiteral("ITEMS.csv")));
}

void WriteOrdersData(const QString& folder, int customers, int orders, TSampleFormat format)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw Exception(FormatMessage("Cannot create folder %s", {folder}));
    WriteSampleTable(format, dir.filePath(QStringLiteral("CUSTOMER")), SampleCustomerFields(), customers,
                     SampleCustomerRow);
    WriteSampleTable(format, dir.filePath(QStringLiteral("ORDERS")), SampleOrderFields(), orders,
                     [customers](int index) { return SampleOrderRow(index, customers); });
}
