// The XMAT crosspoint panel: eight inputs onto four outputs, the OVLY relay
// and the links that make the RBNK board follow the routing.  Its controls,
// their wiring and its handlers, each of which runs the crosspoint update
// (crosspoint_update.cpp).
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "main_window.h"
#include "widgets/click_label.h"
#include "widgets/placed.h"
#include "widgets/radio_group.h"

namespace {

const QStringList inputNames = {"   1 - LINK1", "   2 - LINK2", "   3 - 13CM", "   4 - CAM",
                                "   5 - OVLY",  "   6 - WFAX",  "   7 - AUX1", "   8 - AUX2", ""};

RadioGroup* outputColumn(const char* name, int x, int row, QWidget* parent)
{
    auto* column = placed<RadioGroup>(name, {x, 105, 33, 216}, parent, QString(), QStringList(8, QString()));
    column->setItemIndex(row);
    return column;
}

ClickLabel* outputName(const char* name, const QRect& place, QWidget* parent, const QString& text)
{
    auto* label = placed<ClickLabel>(name, place, parent, text);
    label->setToolTip(QObject::tr("Push to reset output!"));
    label->setAutoFillBackground(true);
    return label;
}

}  // namespace

void TForm1::createCrosspoint()
{
    QWidget* area = centralWidget();

    Bevel1 = placed<QFrame>("Bevel1", {8, 104, 337, 265}, area);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel4 = placed<QFrame>("Bevel4", {80, 112, 257, 209}, area);
    Bevel4->setFrameStyle(QFrame::Box | QFrame::Sunken);

    RadioGroup1 = placed<RadioGroup>("RadioGroup1", {80, 105, 105, 240}, area, QString(), inputNames);
    RadioGroup1->setItemIndex(8);

    Label19 = placed<QLabel>("Label19", {13, 344, 63, 22}, area, tr("XMAT"));
    showAsPanelTitle(Label19);

    RadioGroup4 = outputColumn("RadioGroup4", 183, -1, area);
    RadioGroup5 = outputColumn("RadioGroup5", 224, 3, area);
    RadioGroup6 = outputColumn("RadioGroup6", 264, -1, area);
    RadioGroup7 = outputColumn("RadioGroup7", 304, -1, area);

    Label13 = outputName("Label13", {192, 328, 22, 16}, area, tr("PIP"));
    Label14 = outputName("Label14", {226, 328, 28, 16}, area, tr("23tx"));
    Label15 = outputName("Label15", {264, 328, 35, 16}, area, tr("LNK1"));
    Label16 = outputName("Label16", {304, 328, 35, 16}, area, tr("LNK2"));

    Label20 = placed<QLabel>("Label20", {232, 347, 64, 16}, area, tr("OUTPUTS"));
    Panel1 = placed<QLabel>("Panel1", {116, 337, 57, 16}, area, tr("INPUTS"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);

    CheckBox10 = placed<QCheckBox>("CheckBox10", {20, 221, 57, 17}, area, tr(" relay"));
    CheckBox10->setToolTip(tr("Build control link to on_board OVLY relay"));
    Label2 = placed<QLabel>("Label2", {18, 238, 19, 14}, area, tr("ON"));
    Label2->setStyleSheet(QStringLiteral("color: red"));
    Label2->hide();

    CheckBox1 = placed<QCheckBox>("CheckBox1", {152, 376, 73, 17}, area, tr(" Join INPUTs"));
    CheckBox1->setToolTip(tr("Build control link to RBNK"));
    CheckBox29 = placed<QCheckBox>("CheckBox29", {152, 392, 81, 17}, area, tr(" Join OUTPUTs"));
    CheckBox29->setToolTip(tr("Build control link to RBNK"));

    Button12 = placed<QPushButton>("Button12", {176, 56, 81, 25}, area, tr("Init XMAT"));
    Button12->setToolTip(tr("Test XMAT module"));
    QFont large = Button12->font();
    large.setPixelSize(14);
    large.setBold(true);
    Button12->setFont(large);
    // Red while it can be used; locked, it greys as every other control does.
    QPalette red = Button12->palette();
    red.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::red);
    Button12->setPalette(red);
}

void TForm1::connectCrosspoint()
{
    connect(Button12, &QPushButton::clicked, this, &TForm1::Button12Click);
    connect(RadioGroup4, &RadioGroup::clicked, this, &TForm1::RadioGroup4Click);
    connect(RadioGroup5, &RadioGroup::clicked, this, &TForm1::RadioGroup5Click);
    connect(RadioGroup6, &RadioGroup::clicked, this, &TForm1::RadioGroup6Click);
    connect(RadioGroup7, &RadioGroup::clicked, this, &TForm1::RadioGroup7Click);
    connect(Label13, &ClickLabel::clicked, this, &TForm1::Label13Click);
    connect(Label14, &ClickLabel::clicked, this, &TForm1::Label14Click);
    connect(Label15, &ClickLabel::clicked, this, &TForm1::Label15Click);
    connect(Label16, &ClickLabel::clicked, this, &TForm1::Label16Click);
    connect(CheckBox10, &QCheckBox::toggled, this, &TForm1::CheckBox10Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(CheckBox29, &QCheckBox::toggled, this, &TForm1::CheckBox29Click);
}

void TForm1::Button12Click() { updateCrosspoint(); }

void TForm1::RadioGroup4Click() { updateCrosspoint(); }
void TForm1::RadioGroup5Click() { updateCrosspoint(); }
void TForm1::RadioGroup6Click() { updateCrosspoint(); }
void TForm1::RadioGroup7Click() { updateCrosspoint(); }

// A click on an output's name switches that output off.
void TForm1::switchOutputOff(RadioGroup* column)
{
    column->setItemIndex(-1);
    updateCrosspoint();
}

void TForm1::Label13Click() { switchOutputOff(RadioGroup4); }
void TForm1::Label14Click() { switchOutputOff(RadioGroup5); }
void TForm1::Label15Click() { switchOutputOff(RadioGroup6); }
void TForm1::Label16Click() { switchOutputOff(RadioGroup7); }

void TForm1::CheckBox10Click() { updateCrosspoint(); }
void TForm1::CheckBox1Click() { updateCrosspoint(); }
void TForm1::CheckBox29Click() { updateCrosspoint(); }
