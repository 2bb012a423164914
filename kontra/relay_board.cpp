// The RBNK power-switch board: eighteen boxes and six camera buttons, every
// change written at once to the board's three port chips.
#include "relay_board.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "main_window.h"
#include "widgets/placed.h"

// The bit positions follow the board's wiring, not the order on screen.
RelayImage relayImage(const RelayBoxes& b, const CameraFlags& c)
{
    auto bits = [](std::initializer_list<bool> lines) {
        std::uint8_t byte = 0, bit = 1;
        for (bool on : lines) {
            if (on)
                byte |= bit;
            bit = static_cast<std::uint8_t>(bit << 1);
        }
        return byte;
    };
    return {
        bits({b.ena, b.a0, b.a1, b.a2, b.lnk2, b.lnk1, b.hiPwr, b.tx23}),
        bits({b.pip, b.wfax, b.cam, b.link2, b.link1, b.aux1, b.cm13, b.aux2}),
        bits({b.irLight, c.up, c.down, c.left, c.right, c.zoomIn, c.zoomOut, b.disable}),
    };
}

namespace {

struct BoardChip {
    std::uint8_t address;
    const char* missing;
};

constexpr BoardChip boardChips[] = {
    {0x76, " ERROR :  RBNK IC-1 not found !!!"},
    {0x78, " ERROR :  RBNK IC-2 not found !!!"},
    {0x7A, " ERROR :  RBNK IC-3 not found !!!"},
};

}  // namespace

void TForm1::createRelayBoard()
{
    QWidget* area = centralWidget();

    Bevel3 = placed<QFrame>("Bevel3", {352, 104, 273, 265}, area);
    Bevel3->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Label21 = placed<QLabel>("Label21", {360, 344, 71, 22}, area, tr("RBNK"));
    showAsPanelTitle(Label21);
    Label22 = placed<QLabel>("Label22", {368, 112, 59, 13}, area, tr("relay 1A"));
    Label23 = placed<QLabel>("Label23", {464, 112, 68, 13}, area, tr("relay 10A"));
    Label6 = placed<QLabel>("Label6", {560, 112, 26, 13}, area, tr("VID"));

    CheckBox11 = placed<QCheckBox>("CheckBox11", {368, 128, 65, 17}, area, tr(" LINK1"));
    CheckBox12 = placed<QCheckBox>("CheckBox12", {368, 152, 65, 17}, area, tr(" LINK2"));
    CheckBox13 = placed<QCheckBox>("CheckBox13", {368, 176, 65, 17}, area, tr(" 13CM"));
    CheckBox14 = placed<QCheckBox>("CheckBox14", {368, 200, 57, 17}, area, tr(" CAM"));
    CheckBox15 = placed<QCheckBox>("CheckBox15", {368, 224, 49, 17}, area, tr(" PIP"));
    CheckBox16 = placed<QCheckBox>("CheckBox16", {368, 248, 65, 17}, area, tr(" WFAX"));
    CheckBox17 = placed<QCheckBox>("CheckBox17", {368, 272, 65, 17}, area, tr(" AUX1"));
    CheckBox18 = placed<QCheckBox>("CheckBox18", {368, 296, 65, 17}, area, tr(" AUX2"));
    CheckBox22 = placed<QCheckBox>("CheckBox22", {464, 128, 73, 17}, area, tr(" HI PWR"));
    CheckBox19 = placed<QCheckBox>("CheckBox19", {464, 152, 57, 17}, area, tr(" 23TX"));
    CheckBox20 = placed<QCheckBox>("CheckBox20", {464, 176, 57, 17}, area, tr(" LNK1"));
    CheckBox21 = placed<QCheckBox>("CheckBox21", {464, 200, 57, 17}, area, tr(" LNK2"));
    CheckBox24 = placed<QCheckBox>("CheckBox24", {464, 224, 65, 17}, area, tr(" Dis PS"));
    CheckBox24->setToolTip(tr("Disable RBNK board"));
    CheckBox24->setAutoFillBackground(true);
    CheckBox25 = placed<QCheckBox>("CheckBox25", {552, 128, 49, 17}, area, tr(" ENA"));
    CheckBox26 = placed<QCheckBox>("CheckBox26", {552, 152, 41, 17}, area, tr(" A0"));
    CheckBox27 = placed<QCheckBox>("CheckBox27", {552, 176, 41, 17}, area, tr(" A1"));
    CheckBox28 = placed<QCheckBox>("CheckBox28", {552, 200, 41, 17}, area, tr(" A2"));
    CheckBox23 = placed<QCheckBox>("CheckBox23", {552, 224, 65, 17}, area, tr(" IR light"));
    CheckBox23->setToolTip(tr("Enable night vision"));

    createCameraButtons();  // the camera group, inside the panel

    Button14 = placed<QPushButton>("Button14", {176, 16, 81, 25}, area, tr("Init RBNK"));
    Button14->setToolTip(tr("Test RBNK module"));
}

void TForm1::connectRelayBoard()
{
    connect(Button14, &QPushButton::clicked, this, &TForm1::Button14Click);
    connect(CheckBox11, &QCheckBox::toggled, this, &TForm1::CheckBox11Click);
    connect(CheckBox12, &QCheckBox::toggled, this, &TForm1::CheckBox12Click);
    connect(CheckBox13, &QCheckBox::toggled, this, &TForm1::CheckBox13Click);
    connect(CheckBox14, &QCheckBox::toggled, this, &TForm1::CheckBox14Click);
    connect(CheckBox15, &QCheckBox::toggled, this, &TForm1::CheckBox15Click);
    connect(CheckBox16, &QCheckBox::toggled, this, &TForm1::CheckBox16Click);
    connect(CheckBox17, &QCheckBox::toggled, this, &TForm1::CheckBox17Click);
    connect(CheckBox18, &QCheckBox::toggled, this, &TForm1::CheckBox18Click);
    connect(CheckBox19, &QCheckBox::toggled, this, &TForm1::CheckBox19Click);
    connect(CheckBox20, &QCheckBox::toggled, this, &TForm1::CheckBox20Click);
    connect(CheckBox21, &QCheckBox::toggled, this, &TForm1::CheckBox21Click);
    connect(CheckBox22, &QCheckBox::toggled, this, &TForm1::CheckBox22Click);
    connect(CheckBox23, &QCheckBox::toggled, this, &TForm1::CheckBox23Click);
    connect(CheckBox24, &QCheckBox::toggled, this, &TForm1::CheckBox24Click);
    connect(CheckBox25, &QCheckBox::toggled, this, &TForm1::CheckBox25Click);
    connect(CheckBox26, &QCheckBox::toggled, this, &TForm1::CheckBox26Click);
    connect(CheckBox27, &QCheckBox::toggled, this, &TForm1::CheckBox27Click);
    connect(CheckBox28, &QCheckBox::toggled, this, &TForm1::CheckBox28Click);
    connectCameraButtons();
}

RelayBoxes TForm1::relayBoxes() const
{
    RelayBoxes b;
    b.link1 = CheckBox11->isChecked();
    b.link2 = CheckBox12->isChecked();
    b.cm13 = CheckBox13->isChecked();
    b.cam = CheckBox14->isChecked();
    b.pip = CheckBox15->isChecked();
    b.wfax = CheckBox16->isChecked();
    b.aux1 = CheckBox17->isChecked();
    b.aux2 = CheckBox18->isChecked();
    b.tx23 = CheckBox19->isChecked();
    b.lnk1 = CheckBox20->isChecked();
    b.lnk2 = CheckBox21->isChecked();
    b.hiPwr = CheckBox22->isChecked();
    b.irLight = CheckBox23->isChecked();
    b.disable = CheckBox24->isChecked();
    b.ena = CheckBox25->isChecked();
    b.a0 = CheckBox26->isChecked();
    b.a1 = CheckBox27->isChecked();
    b.a2 = CheckBox28->isChecked();
    return b;
}

// The relay-board update: the whole image to all three chips, every time.
void TForm1::updateRelayBoard()
{
    clearBusWindow();
    const RelayImage image = relayImage(relayBoxes(), camera_);
    for (std::uint8_t byte : image)
        logLine(QString::number(byte));
    writeRelayBoard(image, ChipErrors::shown);
}

// Each chip in its own transaction, IC-1 first: its data byte, or, when it
// does not acknowledge its address, its error text where errors are shown.
void TForm1::writeRelayBoard(const RelayImage& image, ChipErrors errors)
{
    prepareBus();
    for (std::size_t i = 0; i < image.size(); ++i) {
        const BoardChip& chip = boardChips[i];
        writeChip(chip.address, {image[i]}, errors == ChipErrors::shown ? chip.missing : nullptr);
    }
}

void TForm1::Button14Click() { updateRelayBoard(); }

void TForm1::CheckBox11Click() { updateRelayBoard(); }
void TForm1::CheckBox12Click() { updateRelayBoard(); }
void TForm1::CheckBox13Click() { updateRelayBoard(); }
void TForm1::CheckBox14Click() { updateRelayBoard(); }
void TForm1::CheckBox15Click() { updateRelayBoard(); }
void TForm1::CheckBox16Click() { updateRelayBoard(); }
void TForm1::CheckBox17Click() { updateRelayBoard(); }
void TForm1::CheckBox18Click() { updateRelayBoard(); }
void TForm1::CheckBox19Click() { updateRelayBoard(); }
void TForm1::CheckBox20Click() { updateRelayBoard(); }
void TForm1::CheckBox21Click() { updateRelayBoard(); }
void TForm1::CheckBox22Click() { updateRelayBoard(); }
void TForm1::CheckBox23Click() { updateRelayBoard(); }
void TForm1::CheckBox25Click() { updateRelayBoard(); }
void TForm1::CheckBox26Click() { updateRelayBoard(); }
void TForm1::CheckBox27Click() { updateRelayBoard(); }
void TForm1::CheckBox28Click() { updateRelayBoard(); }

// While the board is disabled its relays are off, whatever the boxes show.
void TForm1::CheckBox24Click()
{
    updateRelayBoard();
    // A button fills its background with its button colour, not the window's.
    QPalette colours = CheckBox24->palette();
    const QPalette::ColorRole background = CheckBox24->backgroundRole();
    if (CheckBox24->isChecked()) {
        colours.setColor(background, QColor(255, 0, 0));
        CheckBox24->setToolTip(tr("RBNK outputs DISABLED"));
    } else {
        colours.setColor(background, QApplication::palette(CheckBox24).color(QPalette::Button));
        CheckBox24->setToolTip(tr("Disable RBNK module"));
    }
    CheckBox24->setPalette(colours);
}
