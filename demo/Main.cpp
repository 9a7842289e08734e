#include "Main.h"

#include "About.h"
#include "Application.h"
#include "DBGrid.h"
#include "Exception.h"
#include "LongWork.h"
#include "OrvoQuery.h"
#include "PropertyText.h"
#include "Session.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>
#include <tuple>

using namespace orvoquery;

namespace {

const char* const kQueryFiles[] = {"OrderList.oqf", "OrderUS.oqf", "OrderUS5000.oqf"};

enum class TPicture { About, New, Open, Save, Edit };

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
    case TPicture::New:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(19, 3), QPointF(26, 10), QPointF(26, 29), QPointF(6, 29)}));
        p.drawPolyline(QPolygonF({QPointF(19, 3), QPointF(19, 10), QPointF(26, 10)}));
        p.setPen(QPen(QColor(60, 150, 70), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 15), QPointF(16, 25));
        p.drawLine(QPointF(11, 20), QPointF(21, 20));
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
    SBNew = SpeedButton(Panel1, QStringLiteral("&New"), TPicture::New, buttonsLeft);
    SBOpen = SpeedButton(Panel1, QStringLiteral("&Open"), TPicture::Open, buttonsLeft + 60);
    SBSave = SpeedButton(Panel1, QStringLiteral("&Save"), TPicture::Save, buttonsLeft + 120);
    SBEdit = SpeedButton(Panel1, QStringLiteral("&Edit"), TPicture::Edit, buttonsLeft + 180);
    // The shortcuts every program has for these, beside the buttons' own
    // Alt keys.
    for (auto [button, keys, tip] : std::initializer_list<std::tuple<QToolButton*, QKeySequence, const char*>>{
             {SBNew, QKeySequence(Qt::CTRL | Qt::Key_N), "Start a new, empty query"},
             {SBOpen, QKeySequence(Qt::CTRL | Qt::Key_O), "Open a query file"},
             {SBSave, QKeySequence(Qt::CTRL | Qt::Key_S), "Save the query to a file"},
             {SBEdit, QKeySequence(Qt::CTRL | Qt::Key_E), "Edit the query"}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(QLatin1String(tip), keys.toString(QKeySequence::NativeText)));
    }
    // Every button stays in sight, however small the window is made.
    setMinimumSize(buttonsLeft + 240 + 8, 72 + 120);
    resize(std::max(425, minimumWidth()), 347);

    DBGrid1 = new TDBGrid(this);
    setObjectName(QStringLiteral("FormMain"));
    for (auto [control, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {Panel1, "Panel1"}, {SBAbout, "SBAbout"}, {Label1, "Label1"}, {CBType, "CBType"}, {SBNew, "SBNew"}, {SBOpen, "SBOpen"},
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
    connect(SBNew, &QToolButton::clicked, this, EventHandler([this](bool) { SBNewClick(); }));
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
    // The stored query is the first file's.
    FQueryFile = QueryTypeFile(0);
}

QString TFormMain::QueryTypeFile(int index)
{
    // A name without a folder: read from the working directory, where the
    // build leaves them, else from the installed copy's data folder.
    QString fileName = QString::fromLatin1(kQueryFiles[index]);
    if (!QFileInfo::exists(fileName) && !InstalledDataPath().isEmpty())
        fileName = InstalledDataPath() + fileName;
    return fileName;
}

void TFormMain::ShowQueryType()
{
    const int fixedItems = int(std::size(kQueryFiles));
    int shown = -1;
    for (int i = 0; i < fixedItems && !FNew && !FChanged; ++i) {
        if (QFileInfo(FQueryFile) == QFileInfo(QueryTypeFile(i)))
            shown = i;
    }
    const QSignalBlocker quiet(CBType);
    if (shown < 0) {
        QString text = FNew ? QStringLiteral("New query") : QFileInfo(FQueryFile).fileName();
        if (FChanged)
            text += FNew ? QStringLiteral(" (not saved)") : QStringLiteral(" (changed)");
        if (CBType->count() == fixedItems)
            CBType->addItem(text);
        else
            CBType->setItemText(fixedItems, text);
        CBType->setItemData(fixedItems, FNew ? QString() : QFileInfo(FQueryFile).absoluteFilePath(), Qt::ToolTipRole);
        shown = fixedItems;
    } else if (CBType->count() > fixedItems) {
        CBType->removeItem(fixedItems);
    }
    CBType->setCurrentIndex(shown);
    CBType->setToolTip(CBType->itemData(shown, Qt::ToolTipRole).toString());
    TypeIndex = shown;
}

void TFormMain::ShowQueryFile(const QString& fileName)
{
    FQueryFile = fileName;
    FNew = false;
    FChanged = false;
    ShowQueryType();
}

bool TFormMain::MayDiscardChanges()
{
    return !FChanged ||
           MessageConfirm(QStringLiteral("The query has changes that are not saved. Discard them?"),
                          QStringLiteral("&Discard"));
}

void TFormMain::CBTypeChange()
{
    const int index = CBType->currentIndex();
    if (index == TypeIndex)
        return;
    // The item of its own names what is there already.
    if (index < 0 || index >= int(std::size(kQueryFiles))) {
        TypeIndex = index;
        return;
    }
    if (!MayDiscardChanges()) {
        ShowQueryType();
        return;
    }
    const QString fileName = QueryTypeFile(index);
    try {
        OrvoQuery->LoadFromFile(fileName);
    } catch (...) {
        // The definition is as it was: so is the box.
        ShowQueryType();
        throw;
    }
    ShowQueryFile(fileName);
    OrvoQuery->SetActive(true);
}

void TFormMain::SBAboutClick()
{
    TFormAbout about(this);
    about.ShowModal();
}

void TFormMain::SBNewClick()
{
    if (!MayDiscardChanges())
        return;
    OrvoQuery->Close();
    OrvoQuery->ClearDefinition();
    OrvoQuery->SetDuplicate(false);
    OrvoQuery->SQL().Clear();
    FQueryFile.clear();
    FNew = true;
    FChanged = false;
    ShowQueryType();
}

void TFormMain::SBOpenClick()
{
    if (!MayDiscardChanges())
        return;
    // A cancelled dialog changes nothing: a query that could not be opened
    // is not tried, and its error not shown, again.
    if (OrvoQuery->OpenFromDialog()) {
        ShowQueryFile(OrvoQuery->FileName());
        OrvoQuery->SetActive(true);
    }
}

void TFormMain::SBSaveClick()
{
    if (OrvoQuery->SaveToDialog())
        ShowQueryFile(OrvoQuery->FileName());
}

void TFormMain::SBEditClick()
{
    // OK closes the query with its new SQL text, which the editor has
    // checked; Cancel leaves it as it was, open or not, so a query that
    // failed to open earlier does not show its old error again.
    if (OrvoQuery->EditQuery(0)) {
        FChanged = true;
        ShowQueryType();
        // An empty definition has nothing to show yet.
        if (OrvoQuery->OQTables().Count() > 0)
            OrvoQuery->SetActive(true);
    }
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (MayDiscardChanges())
        event->accept();
    else
        event->ignore();
}
