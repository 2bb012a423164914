#include "about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "picture_frame.h"
#include "widgets/placed.h"

namespace {

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void setBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

// Puts a label at its place, grown where the font needs more room than the
// place gives, so that no text is cut off.
void place(QLabel* label, const QRect& geometry)
{
    const int width = geometry.width();
    const QSize fit = label->wordWrap() ? QSize(width, label->heightForWidth(width)) : label->sizeHint();
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(fit)));
}

// The credit lines are centred under one another.
QLabel* creditLine(const QString& name, const QString& text, const QRect& geometry, QWidget* parent,
                   bool wrapped = false)
{
    QLabel* label = makeLabel(name, text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wrapped);
    place(label, geometry);
    return label;
}

}  // namespace

TAboutBox::TAboutBox() : InfoWindow(QStringLiteral("About"), {298, 213})
{
    setObjectName(QStringLiteral("AboutBox"));

    Panel1 = placed<QFrame>("Panel1", {8, 8, 281, 161}, this);
    // A lowered outer bevel around a raised inner one: an etched box.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    ProgramIcon = placed<PictureFrame>("ProgramIcon", {28, 32, 33, 33}, Panel1, QStringLiteral(":/assets/kontra.svg"),
                                       Qt::AlignLeft | Qt::AlignTop);

    ProductName = makeLabel(QStringLiteral("ProductName"), QStringLiteral("MOKA.EXE  for  ATV"), Panel1);
    setBold(ProductName);
    place(ProductName, {80, 24, 169, 15});
    Version = makeLabel(QStringLiteral("Version"), QStringLiteral("v 1.00   for Win95"), Panel1);
    setBold(Version);
    place(Version, {80, 40, 104, 13});
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("17. August 1998"), Panel1);
    place(Label1, {80, 56, 104, 16});

    Credit1 = creditLine(QStringLiteral("Credit1"), QStringLiteral("KONTRA"), {72, 104, 135, 13}, Panel1);
    Credit2 = creditLine(QStringLiteral("Credit2"), QStringLiteral("XMAT & RBNK tools"), {56, 120, 172, 13}, Panel1,
                         true);
    Credit3 = creditLine(QStringLiteral("Credit3"), QStringLiteral("Released under the MIT licence"),
                         {16, 136, 255, 16}, Panel1);

    OKButton = addOkButton(QStringLiteral("OKButton"), {111, 178, 77, 27});
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick()
{
    hide();
}
