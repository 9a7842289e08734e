#include "OQViewData.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetModel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TFormOQViewData::TFormOQViewData(QWidget* owner)
    : TForm(owner), DBGrid(new TDBGrid(this))
{
    setWindowTitle(QStringLiteral("View Data"));
    setObjectName(QStringLiteral("FormOQViewData"));
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // A system menu and a maximize box, no minimize box; above all others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    QPalette gridPalette = DBGrid->palette();
    gridPalette.setColor(QPalette::Base, QColor(255, 255, 225));
    DBGrid->setPalette(gridPalette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid);

    SetKeyPreview(true);
    SetClientSizeCentred(RestoredWidth, RestoredHeight);
    setWindowState(Qt::WindowMaximized);
}

TFormOQViewData::~TFormOQViewData() = default;

TDataSetModel& TFormOQViewData::DataSource()
{
    return DBGrid->DataSource();
}

void TFormOQViewData::ShowFields(bool visible)
{
    TDataSet* data = DataSource().DataSet();
    if (!data)
        return;
    for (int i = 0; i < data->FieldCount(); ++i)
        data->Fields(i)->Visible = visible;
}

void TFormOQViewData::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
}

void TFormOQViewData::FormShow()
{
    if (TDataSet* data = DataSource().DataSet())
        data->First();
}

void TFormOQViewData::done(int result)
{
    FormClose();
    TForm::done(result);
}

void TFormOQViewData::FormClose()
{
    ShowFields(true);
}

void TFormOQViewData::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
    }
}
