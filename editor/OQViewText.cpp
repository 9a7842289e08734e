#include "OQViewText.h"

#include "Application.h"
#include "Memo.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace orvoquery;

TFormOQViewText::TFormOQViewText(QWidget* owner)
    : TForm(owner), Memo(new TMemo(this)),
      CBAsSent(new QCheckBox(QStringLiteral("&Show as the database receives it"), this))
{
    setWindowTitle(QStringLiteral("View SQL"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    setObjectName(QStringLiteral("FormOQViewText"));
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = Memo->palette();
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo->setPalette(memoPalette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
    CBAsSent->setObjectName(QStringLiteral("CBAsSent"));
    // Nothing is typed into the text: Tab goes on to the check box.
    Memo->setTabChangesFocus(true);
    CBAsSent->setContentsMargins(6, 2, 6, 4);
    CBAsSent->hide();
    layout->addWidget(CBAsSent, 0, Qt::AlignLeft);
    connect(CBAsSent, &QCheckBox::toggled, this, EventHandler([this](bool on) { ShowAsSent(on); }));

    SetKeyPreview(true);
    // Long statements read better in a larger window: it grows from its
    // starting size.
    SetClientSizeCentred(564, 424);
    setMinimumSize(564, 424);
}

TFormOQViewText::~TFormOQViewText() = default;

void TFormOQViewText::OfferAsSent(std::function<QString()> asSent)
{
    FAsSent = std::move(asSent);
    CBAsSent->setVisible(bool(FAsSent));
}

void TFormOQViewText::ShowAsSent(bool asSent)
{
    if (!asSent) {
        if (!FWritten.isNull())
            Memo->setPlainText(FWritten);
        return;
    }
    if (FSent.isNull()) {
        try {
            FSent = FAsSent ? FAsSent() : Memo->toPlainText();
        } catch (...) {
            const QSignalBlocker quiet(CBAsSent);
            CBAsSent->setChecked(false);
            throw;
        }
    }
    FWritten = Memo->toPlainText();
    Memo->setPlainText(FSent);
}

void TFormOQViewText::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
    }
}
