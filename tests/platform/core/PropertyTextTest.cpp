#include "Exception.h"
#include "Filer.h"
#include "PropertyText.h"
#include "Query.h"
#include "Session.h"
#include "Stream.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// A component with one property of every kind the text form knows.
class TSample : public TComponent {
public:
    QString ClassName() const override { return "TSample"; }

    bool Flag = false;
    int Number = 0;
    QString Text;
    QStringList Lines;
    QByteArray Blob;
    bool LoadedRan = false;

    void DefineProperties(TFiler& filer) override
    {
        filer.DefineProperty("Flag", [this](const QVariant& v) { Flag = v.toBool(); },
                             [this] { return QVariant(Flag); }, Flag);
        filer.DefineProperty("Number", [this](const QVariant& v) { Number = v.toInt(); },
                             [this] { return QVariant(Number); }, Number != 0);
        filer.DefineProperty("Text", [this](const QVariant& v) { Text = v.toString(); },
                             [this] { return QVariant(Text); }, !Text.isEmpty());
        filer.DefineProperty("Lines", [this](const QVariant& v) { Lines = v.toStringList(); },
                             [this] { return QVariant(Lines); }, !Lines.isEmpty());
        filer.DefineBinaryProperty(
            "Blob", [this](TStream& s) { Blob = s.Device().readAll(); },
            [this](TStream& s) { s.WriteBytes(Blob); }, !Blob.isEmpty());
    }

    void Loaded() override
    {
        TComponent::Loaded();
        LoadedRan = true;
    }
};

} // namespace

TEST(PropertyTextTest, EveryKindOfValueRoundTrips)
{
    TSample sample;
    sample.SetName("Sample1");
    sample.Flag = true;
    sample.Number = -17;
    sample.Text = QString::fromUtf8("quote \" backslash \\ tab \t cr \r lf \n bell \x07 ü €");
    sample.Lines = {"\tfirst", "", "'third'"};
    sample.Blob = QByteArray::fromHex("00ff10") + QByteArray(70, 'x');
    const QString text = WriteComponentText(sample);

    TSample restored;
    ReadComponentText(text, restored);
    EXPECT_EQ(restored.Name(), "Sample1");
    EXPECT_TRUE(restored.Flag);
    EXPECT_EQ(restored.Number, -17);
    EXPECT_EQ(restored.Text, sample.Text);
    EXPECT_EQ(restored.Lines, sample.Lines);
    EXPECT_EQ(restored.Blob, sample.Blob);
    EXPECT_TRUE(restored.LoadedRan);
    EXPECT_FALSE(text.contains('\t')) << "control characters are escaped";
}

TEST(PropertyTextTest, PropertiesWithoutDataAreNotWritten)
{
    TSample sample;
    EXPECT_EQ(WriteComponentText(sample), "TSample\n");
}

TEST(PropertyTextTest, QueryOpensOnlyAfterEveryPropertyIsIn)
{
    // Active comes before SQL in the text: opening at once would find no SQL.
    struct TNoRowsSession : TSession {
        std::unique_ptr<TCursor> ExecuteSQL(const QString&, const QString&, TRowReading) override
        {
            struct TNoRows : TCursor {
                QList<TFieldDef> FieldDefs() const override { return {}; }
                bool Next(QVariantList&) override { return false; }
            };
            return std::make_unique<TNoRows>();
        }
    } session;
    TQuery query;
    query.SetDBSession(&session);
    ReadComponentText("TQuery Q1\n  Active = true\n  SQL = [\n    \"SELECT 1\"\n  ]\n", query);
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.SQL().Lines(), QStringList{"SELECT 1"});
}

TEST(PropertyTextTest, MisspeltPropertyChangesNothing)
{
    TSample sample;
    EXPECT_THROW(ReadComponentText("TSample\n  Number = 5\n  Nmber = 6\n", sample), Exception);
    EXPECT_EQ(sample.Number, 0);
    EXPECT_FALSE(sample.LoadedRan);
}
