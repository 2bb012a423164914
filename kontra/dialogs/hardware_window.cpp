#include "hardware_window.h"

#include <QPushButton>

#include "notebook.h"
#include "picture_frame.h"
#include "widgets/placed.h"

TTabbedNotebookDlg::TTabbedNotebookDlg() : InfoWindow(QStringLiteral(" MOKA  hardware"), {541, 424})
{
    setObjectName(QStringLiteral("TabbedNotebookDlg"));

    Hardware = placed<Notebook>("Hardware", {0, 0, 541, 424}, this);
    QWidget* interfacePage = Hardware->addPage(QStringLiteral("I2C interface"));
    QWidget* wiringPage = Hardware->addPage(QStringLiteral("Conn. XMAT + RBNK to PC"));

    Image1 = placed<PictureFrame>("Image1", {8, 16, 513, 361}, interfacePage,
                                  QStringLiteral(":/assets/interface.svg"), Qt::AlignCenter);
    Image2 = placed<PictureFrame>("Image2", {24, 40, 489, 289}, wiringPage, QStringLiteral(":/assets/wiring.svg"),
                                  Qt::AlignLeft | Qt::AlignTop);

    OKBtn = addOkButton(QStringLiteral("OKBtn"), {440, 370, 77, 27});
    connect(OKBtn, &QPushButton::clicked, this, &TTabbedNotebookDlg::OKBtnClick);
}

void TTabbedNotebookDlg::OKBtnClick()
{
    hide();
}
