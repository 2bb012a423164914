// The RBNK power-switch board: eighteen boxes and six camera buttons, every
// change written at once to the board's three port chips.
#include "relay_board.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "main_window.h"
#include "widgets/press_button.h"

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

QLabel* label(const QString& text, const QRect& place, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

QCheckBox* box(const char* name, const QString& caption, const QRect& place, QWidget* parent)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

PressButton* cameraButton(const char* name, const QString& caption, const QRect& place, QWidget* parent)
{
    auto* b = new PressButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

}  // namespace

void TForm1::createRelayBoard()
{
    QWidget* area = centralWidget();

    Bevel3 = new QFrame(area);
    Bevel3->setObjectName("Bevel3");
    Bevel3->setGeometry(352, 104, 273, 265);
    Bevel3->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Label21 = label(tr("RBNK"), {360, 344, 71, 22}, area);
    Label21->setObjectName("Label21");
    QFont title = Label21->font();
    title.setPixelSize(19);
    title.setBold(true);
    Label21->setFont(title);
    Label21->setStyleSheet(QStringLiteral("color: grey"));
    Label22 = label(tr("relay 1A"), {368, 112, 59, 13}, area);
    Label22->setObjectName("Label22");
    Label23 = label(tr("relay 10A"), {464, 112, 68, 13}, area);
    Label23->setObjectName("Label23");
    Label6 = label(tr("VID"), {560, 112, 26, 13}, area);
    Label6->setObjectName("Label6");

    CheckBox11 = box("CheckBox11", tr(" LINK1"), {368, 128, 65, 17}, area);
    CheckBox12 = box("CheckBox12", tr(" LINK2"), {368, 152, 65, 17}, area);
    CheckBox13 = box("CheckBox13", tr(" 13CM"), {368, 176, 65, 17}, area);
    CheckBox14 = box("CheckBox14", tr(" CAM"), {368, 200, 57, 17}, area);
    CheckBox15 = box("CheckBox15", tr(" PIP"), {368, 224, 49, 17}, area);
    CheckBox16 = box("CheckBox16", tr(" WFAX"), {368, 248, 65, 17}, area);
    CheckBox17 = box("CheckBox17", tr(" AUX1"), {368, 272, 65, 17}, area);
    CheckBox18 = box("CheckBox18", tr(" AUX2"), {368, 296, 65, 17}, area);
    CheckBox22 = box("CheckBox22", tr(" HI PWR"), {464, 128, 73, 17}, area);
    CheckBox19 = box("CheckBox19", tr(" 23TX"), {464, 152, 57, 17}, area);
    CheckBox20 = box("CheckBox20", tr(" LNK1"), {464, 176, 57, 17}, area);
    CheckBox21 = box("CheckBox21", tr(" LNK2"), {464, 200, 57, 17}, area);
    CheckBox24 = box("CheckBox24", tr(" Dis PS"), {464, 224, 65, 17}, area);
    CheckBox24->setToolTip(tr("Disable RBNK board"));
    CheckBox24->setAutoFillBackground(true);
    CheckBox25 = box("CheckBox25", tr(" ENA"), {552, 128, 49, 17}, area);
    CheckBox26 = box("CheckBox26", tr(" A0"), {552, 152, 41, 17}, area);
    CheckBox27 = box("CheckBox27", tr(" A1"), {552, 176, 41, 17}, area);
    CheckBox28 = box("CheckBox28", tr(" A2"), {552, 200, 41, 17}, area);
    CheckBox23 = box("CheckBox23", tr(" IR light"), {552, 224, 65, 17}, area);
    CheckBox23->setToolTip(tr("Enable night vision"));

    GroupBox1 = new QGroupBox(area);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(456, 248, 153, 105);

    Panel3 = label(tr("Camera commands"), {13, 1, 128, 15}, GroupBox1);
    Panel3->setObjectName("Panel3");
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setAlignment(Qt::AlignCenter);
    Label7 = label(QString(), {96, 24, 5, 14}, GroupBox1);
    Label7->setObjectName("Label7");

    SpeedButton1 = cameraButton("SpeedButton1", tr("U"), {32, 24, 25, 25}, GroupBox1);
    SpeedButton2 = cameraButton("SpeedButton2", tr("L"), {8, 48, 25, 25}, GroupBox1);
    SpeedButton3 = cameraButton("SpeedButton3", tr("D"), {32, 72, 25, 25}, GroupBox1);
    SpeedButton4 = cameraButton("SpeedButton4", tr("R"), {56, 48, 25, 25}, GroupBox1);
    SpeedButton5 = cameraButton("SpeedButton5", tr("Z+"), {120, 72, 25, 25}, GroupBox1);
    SpeedButton6 = cameraButton("SpeedButton6", tr("Z-"), {88, 72, 25, 25}, GroupBox1);

    Button14 = new QPushButton(tr("Init RBNK"), area);
    Button14->setObjectName("Button14");
    Button14->setGeometry(176, 16, 81, 25);
    Button14->setToolTip(tr("Test RBNK module"));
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
void TForm1::Button14Click()
{
    Button18Click();
    const RelayImage image = relayImage(relayBoxes(), camera_);
    for (std::uint8_t byte : image)
        logLine(QString::number(byte));
    prepareBus();
    for (std::size_t i = 0; i < image.size(); ++i)
        if (!writeChip(boardChips[i].address, {image[i]}))
            showMessage(QString::fromLatin1(boardChips[i].missing));
}

void TForm1::CheckBox11Click() { Button14Click(); }
void TForm1::CheckBox12Click() { Button14Click(); }
void TForm1::CheckBox13Click() { Button14Click(); }
void TForm1::CheckBox14Click() { Button14Click(); }
void TForm1::CheckBox15Click() { Button14Click(); }
void TForm1::CheckBox16Click() { Button14Click(); }
void TForm1::CheckBox17Click() { Button14Click(); }
void TForm1::CheckBox18Click() { Button14Click(); }
void TForm1::CheckBox19Click() { Button14Click(); }
void TForm1::CheckBox20Click() { Button14Click(); }
void TForm1::CheckBox21Click() { Button14Click(); }
void TForm1::CheckBox22Click() { Button14Click(); }
void TForm1::CheckBox23Click() { Button14Click(); }
void TForm1::CheckBox25Click() { Button14Click(); }
void TForm1::CheckBox26Click() { Button14Click(); }
void TForm1::CheckBox27Click() { Button14Click(); }
void TForm1::CheckBox28Click() { Button14Click(); }

// While the board is disabled its relays are off, whatever the boxes show.
void TForm1::CheckBox24Click()
{
    Button14Click();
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

// A camera command line is on from the press of its button to the release.
void TForm1::cameraCommand(const QString& text, bool CameraFlags::*flag, bool on)
{
    Label7->setText(text);
    Label7->adjustSize();
    camera_.*flag = on;
    Button14Click();
}

void TForm1::xx() { cameraCommand(QStringLiteral("   UP"), &CameraFlags::up, true); }
void TForm1::xx2() { cameraCommand(QString(), &CameraFlags::up, false); }
void TForm1::down() { cameraCommand(QStringLiteral(" LEFT"), &CameraFlags::left, true); }
void TForm1::up() { cameraCommand(QString(), &CameraFlags::left, false); }
void TForm1::dd() { cameraCommand(QStringLiteral("DOWN"), &CameraFlags::down, true); }
void TForm1::dd1() { cameraCommand(QString(), &CameraFlags::down, false); }
void TForm1::rr() { cameraCommand(QStringLiteral("RIGHT"), &CameraFlags::right, true); }
void TForm1::rr1() { cameraCommand(QString(), &CameraFlags::right, false); }
void TForm1::zp() { cameraCommand(QStringLiteral("ZOOM +"), &CameraFlags::zoomIn, true); }
void TForm1::zp1() { cameraCommand(QString(), &CameraFlags::zoomIn, false); }
void TForm1::zm() { cameraCommand(QStringLiteral("ZOOM -"), &CameraFlags::zoomOut, true); }
void TForm1::zm1() { cameraCommand(QString(), &CameraFlags::zoomOut, false); }
