#include "OQViewText.h"

#include "Memo.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TFormOQViewText::TFormOQViewText(QWidget* owner) : TForm(owner), Memo(new TMemo(this))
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

    SetKeyPreview(true);
    SetClientSizeCentred(564, 424);
    // A fixed dialog border: the size does not change.
    setFixedSize(564, 424);
}

TFormOQViewText::~TFormOQViewText() = default;

void TFormOQViewText::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
    }
}
