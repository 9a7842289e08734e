#include "Main.h"

#include "About.h"
#include "Application.h"
#include "DBGrid.h"
#include "Exception.h"
#include "LongWork.h"
#include "OrvoQuery.h"
#include "PropertyText.h"
#include "Session.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvoquery;

namespace {

const char* const kQueryFiles[] = {"OrderList.oqf", "OrderUS.oqf", "OrderUS5000.oqf"};

enum class TPicture { About, Open, Save, Edit };

// The speed buttons' pictures, drawn here so the demo needs no image files.
QIcon ButtonPicture(TPicture picture)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 60);
    p.setPen(QPen(ink, 1.5));
    switch (picture) {
    case TPicture::About:
        p.setBrush(QColor(60, 110, 200));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(16, 10));
        p.drawLine(QPointF(16, 15), QPointF(16, 23));
        break;
    case TPicture::Open: {
        p.setBrush(QColor(235, 190, 80));
        QPainterPath back;
        back.moveTo(3, 8);
        back.lineTo(12, 8);
        back.lineTo(14, 11);
        back.lineTo(27, 11);
        back.lineTo(27, 26);
        back.lineTo(3, 26);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(QColor(250, 215, 120));
        p.drawPolygon(QPolygonF({QPointF(3, 26), QPointF(8, 15), QPointF(30, 15), QPointF(27, 26)}));
        break;
    }
    case TPicture::Save:
        p.setBrush(QColor(70, 100, 170));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(8, 17, 16, 11));
        break;
    case TPicture::Edit:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 18, 25));
        for (int y = 9; y <= 21; y += 4)
            p.drawLine(QPointF(7, y), QPointF(18, y));
        p.translate(22, 18);
        p.rotate(45);
        p.setBrush(QColor(230, 170, 40));
        p.drawRect(QRectF(-3, -13, 6, 20));
        p.setBrush(QColor(60, 60, 60));
        p.drawPolygon(QPolygonF({QPointF(-3, 7), QPointF(3, 7), QPointF(0, 12)}));
        break;
    }
    return QIcon(pixmap);
}

QToolButton* SpeedButton(QWidget* parent, const QString& caption, TPicture picture, int left)
{
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setIcon(ButtonPicture(picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setGeometry(left, 8, 57, 57);
    return button;
}

} // namespace

// The resources live in a static library: they must be registered by hand.
static void InitDemoResources()
{
    Q_INIT_RESOURCE(OQDemo);
}

QString TFormMain::StoredQueryText()
{
    InitDemoResources();
    QFile file(QStringLiteral(":/demo/OrvoQuery.oqp"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The demo's stored query is missing from the program"));
    return QString::fromUtf8(file.readAll());
}

TFormMain::TFormMain(QWidget* parent) : QWidget(parent), OrvoQuery(new TOrvoQuery)
{
    setWindowTitle(QStringLiteral("Orvo Query Component Demo"));
    resize(425, 347);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(72);
    SBAbout = SpeedButton(Panel1, QStringLiteral("&About"), TPicture::About, 4);
    Label1 = new QLabel(QStringLiteral("Query Type"), Panel1);
    Label1->move(72, 14);
    CBType = new QComboBox(Panel1);
    CBType->setEditable(false);
    CBType->addItems({QStringLiteral("Order Listing (OrderList.oqf)"),
                      QStringLiteral("Order in US (OrderUS.oqf)"),
                      QStringLiteral("Order in US and ItemTotal >= 5000 (OrderUS5000.oqf)")});
    // 301 pixels held the longest item in the font the demo was laid out
    // for; with a larger system font the list grows rather than cutting it.
    CBType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int typeWidth = std::max(301, CBType->sizeHint().width());
    CBType->setGeometry(72, 32, typeWidth, CBType->sizeHint().height());
    Label1->setBuddy(CBType);
    const int buttonsLeft = 72 + typeWidth + 11;
    SBOpen = SpeedButton(Panel1, QStringLiteral("&Open"), TPicture::Open, buttonsLeft);
    SBSave = SpeedButton(Panel1, QStringLiteral("&Save"), TPicture::Save, buttonsLeft + 60);
    SBEdit = SpeedButton(Panel1, QStringLiteral("&Edit"), TPicture::Edit, buttonsLeft + 120);

    DBGrid1 = new TDBGrid(this);
    setObjectName(QStringLiteral("FormMain"));
    for (auto [control, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {Panel1, "Panel1"}, {SBAbout, "SBAbout"}, {Label1, "Label1"}, {CBType, "CBType"}, {SBOpen, "SBOpen"},
             {SBSave, "SBSave"}, {SBEdit, "SBEdit"}, {DBGrid1, "DBGrid1"}})
        control->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1);

    // Restoring the stored query opens it, since it is stored active.
    DBGrid1->SetDataSet(OrvoQuery);
    OrvoQuery->SetName(QStringLiteral("OrvoQuery"));
    try {
        try {
            ReadComponentText(StoredQueryText(), *OrvoQuery);
        } catch (const EWorkStopped& e) {
            // The user stopped the stored query's opening (Cancel in the
            // progress window): the window comes up with no rows, the query
            // closed, to be opened again through Open or Edit.
            if (e.TimedOut())
                throw;
        }
    } catch (...) {
        DBGrid1->SetDataSet(nullptr);
        delete OrvoQuery;
        throw;
    }
    FormCreate();

    connect(CBType, &QComboBox::currentIndexChanged, this, EventHandler([this](int) { CBTypeChange(); }));
    connect(SBAbout, &QToolButton::clicked, this, EventHandler([this](bool) { SBAboutClick(); }));
    connect(SBOpen, &QToolButton::clicked, this, EventHandler([this](bool) { SBOpenClick(); }));
    connect(SBSave, &QToolButton::clicked, this, EventHandler([this](bool) { SBSaveClick(); }));
    connect(SBEdit, &QToolButton::clicked, this, EventHandler([this](bool) { SBEditClick(); }));
    setWindowState(Qt::WindowMaximized);
}

TFormMain::~TFormMain()
{
    DBGrid1->SetDataSet(nullptr);
    delete OrvoQuery;
}

void TFormMain::FormCreate()
{
    CBType->setCurrentIndex(0);
    TypeIndex = CBType->currentIndex();
}

void TFormMain::CBTypeChange()
{
    const int index = CBType->currentIndex();
    if (index == TypeIndex)
        return;
    TypeIndex = index;
    if (index < 0 || index > 2)
        return;
    // A name without a folder: read from the working directory, where the
    // build leaves them, else from the installed copy's data folder.
    QString fileName = QString::fromLatin1(kQueryFiles[index]);
    if (!QFileInfo::exists(fileName) && !InstalledDataPath().isEmpty())
        fileName = InstalledDataPath() + fileName;
    OrvoQuery->LoadFromFile(fileName);
    OrvoQuery->SetActive(true);
}

void TFormMain::SBAboutClick()
{
    TFormAbout about(this);
    about.ShowModal();
}

void TFormMain::SBOpenClick()
{
    // A cancelled dialog changes nothing: a query that could not be opened
    // is not tried, and its error not shown, again.
    if (OrvoQuery->OpenFromDialog())
        OrvoQuery->SetActive(true);
}

void TFormMain::SBSaveClick()
{
    OrvoQuery->SaveToDialog();
}

void TFormMain::SBEditClick()
{
    // OK closes the query with its new SQL text, which the editor has
    // checked; Cancel leaves it as it was, open or not, so a query that
    // failed to open earlier does not show its old error again.
    if (OrvoQuery->EditQuery(0))
        OrvoQuery->SetActive(true);
}
