/*
 * Builds the about box: a title, the version from the OQ_VERSION string, a wrapped description and
 * an OK button that closes the window, all centred in one column.
 */
#include "About.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvoquery;

TFormAbout::TFormAbout(QWidget* owner) : TForm(owner)
{
    setWindowTitle(QStringLiteral("About Orvo Query Component"));
    auto* title = new QLabel(QStringLiteral("<h2>Orvo Query</h2>"), this);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(OQ_VERSION)), this);
    auto* text = new QLabel(QStringLiteral("A visual SQL query builder: tables, links, fields, "
                                           "criteria, groups and sorts are chosen with the mouse, "
                                           "and the component writes the SQL itself."),
                            this);
    text->setWordWrap(true);
    for (QLabel* label : {title, version, text})
        label->setAlignment(Qt::AlignHCenter);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, EventHandler([this](bool) { Button1Click(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    // The stretches above the title and below the text share any spare height, so the labels stay
    // in the middle with OK at the foot.
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addSpacing(12);
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(Button1, 0, Qt::AlignHCenter);

    // A fixed dialog border, centred on the screen.
    SetClientSizeCentred(294, 284);
    // Giving the fixed size the same values as the client size keeps the centred window from being
    // resized afterwards.
    setFixedSize(294, 284);
}

void TFormAbout::Button1Click()
{
    close();
}
