#include "hardware_window.h"

#include <QPushButton>
#include <QTabWidget>

#include "picture_frame.h"

TTabbedNotebookDlg::TTabbedNotebookDlg() : InfoWindow(QStringLiteral(" MOKA  hardware"), {541, 424})
{
    setObjectName(QStringLiteral("TabbedNotebookDlg"));

    Hardware = new QTabWidget(this);
    Hardware->setObjectName(QStringLiteral("Hardware"));
    Hardware->setGeometry(0, 0, 541, 424);
    auto* interfacePage = new QWidget;
    auto* wiringPage = new QWidget;
    Hardware->addTab(interfacePage, QStringLiteral("I2C interface"));
    Hardware->addTab(wiringPage, QStringLiteral("Conn. XMAT + RBNK to PC"));

    Image1 = new PictureFrame(QStringLiteral(":/assets/interface.svg"), Qt::AlignCenter, interfacePage);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 16, 513, 361);
    Image2 = new PictureFrame(QStringLiteral(":/assets/wiring.svg"), Qt::AlignLeft | Qt::AlignTop, wiringPage);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(24, 40, 489, 289);

    OKBtn = addOkButton(QStringLiteral("OKBtn"), {440, 370, 77, 27});
    connect(OKBtn, &QPushButton::clicked, this, &TTabbedNotebookDlg::OKBtnClick);
}

void TTabbedNotebookDlg::OKBtnClick()
{
    hide();
}
