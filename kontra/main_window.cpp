#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "com_ports.h"
#include "dialogs/about_box.h"
#include "dialogs/hardware_window.h"
#include "dialogs/help_window.h"
#include "dialogs/secondary_windows.h"
#include "placed.h"
#include "port_busy.h"
#include "serbus.h"
#include "widgets/click_label.h"
#include "widgets/press_button.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

namespace {

const QString idleMessage = QStringLiteral(" System messages");
constexpr int messageTimeoutMs = 10000;
constexpr int logLineHeight = 16;

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    // The controls are laid out for a small, narrow font: at this size
    // every caption fits its control.
    QFont small(QStringLiteral("Liberation Sans Narrow"));
    small.setPixelSize(11);
    setFont(small);

    setCentralWidget(new QWidget(this));
    centralWidget()->setFixedSize(632, 410);
    setWindowTitle(QStringLiteral(" MOKA  v 1.00    XMAT & RBNK tools") + QString(24, QLatin1Char(' '))
                   + QStringLiteral("KONTRA"));

    createWindowControls();
    createBusTools();
    createRelayBoard();
    createCrosspoint();
    createInputScan();
    connectHandlers();

    setFixedSize(sizeHint());
    move(0, 0);
    FormCreate();
}

void TForm1::createWindowControls()
{
    QWidget* area = centralWidget();

    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    QMenu* file = MainMenu1->addMenu(tr("&File"));
    Exit2 = file->addAction(tr("E&xit"));
    Exit2->setObjectName("Exit2");
    QMenu* tools = MainMenu1->addMenu(tr("Tools"));
    FindI2Ccircuits1 = tools->addAction(tr("&Find I2C circuits"));
    FindI2Ccircuits1->setObjectName("FindI2Ccircuits1");
    QMenu* help = MainMenu1->addMenu(tr("&Help"));
    Eng1 = help->addAction(tr("&Help"));
    Eng1->setObjectName("Eng1");
    Hard1 = help->addAction(tr("Hard&ware"));
    Hard1->setObjectName("Hard1");
    Hardware1 = help->addAction(tr("&About"));
    Hardware1->setObjectName("Hardware1");

    Label3 = placed<QLabel>("Label3", {16, 24, 60, 16}, area, tr("PC Delay"));

    SpinEdit2 = placed<SpinEdit>("SpinEdit2", {16, 48, 65, 26}, area, 1, 10000, 500, 1);
    SpinEdit2->setFocusPolicy(Qt::ClickFocus);

    RadioGroup2 = placed<RadioGroup>("RadioGroup2", {96, 0, 73, 97}, area, tr(" I2C bus "),
                                     QStringList{"COM1", "COM2", "COM3", "COM4"});
    RadioGroup2->setToolTip(tr("Select & Test  I/O port"));
    RadioGroup2->setItemIndex(1);

    Edit1 = placed<QLineEdit>("Edit1", {296, 384, 233, 17}, area, idleMessage);
    Edit1->setFrame(false);
    Edit1->setCursor(Qt::ArrowCursor);
    QPalette lime = Edit1->palette();
    lime.setColor(QPalette::Base, QColor(0, 255, 0));
    Edit1->setPalette(lime);

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(messageTimeoutMs);
    Timer2->setTimerType(Qt::PreciseTimer);

    ListBox1 = placed<QListWidget>("ListBox1", {536, 8, 79, 80}, area);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setUniformItemSizes(true);

    Button1 = placed<QPushButton>("Button1", {544, 380, 81, 25}, area, tr("&Quit"));
    Button1->setToolTip(tr("Program exit"));
}

// Every handler is connected here, after the controls hold their design-time
// values, so building the window runs none of them.
void TForm1::connectHandlers()
{
    connect(Exit2, &QAction::triggered, this, &TForm1::Exit2Click);
    connect(FindI2Ccircuits1, &QAction::triggered, this, &TForm1::FindI2Ccircuits1Click);
    connect(Eng1, &QAction::triggered, this, &TForm1::Eng1Click);
    connect(Hard1, &QAction::triggered, this, &TForm1::Hard1Click);
    connect(Hardware1, &QAction::triggered, this, &TForm1::Hardware1Click);
    connect(RadioGroup2, &RadioGroup::clicked, this, &TForm1::RadioGroup2Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Msg2);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button17, &QPushButton::clicked, this, &TForm1::Button17Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button18, &QPushButton::clicked, this, &TForm1::Button18Click);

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
    connect(SpeedButton1, &PressButton::mouseDown, this, &TForm1::xx);
    connect(SpeedButton1, &PressButton::mouseUp, this, &TForm1::xx2);
    connect(SpeedButton2, &PressButton::mouseDown, this, &TForm1::down);
    connect(SpeedButton2, &PressButton::mouseUp, this, &TForm1::up);
    connect(SpeedButton3, &PressButton::mouseDown, this, &TForm1::dd);
    connect(SpeedButton3, &PressButton::mouseUp, this, &TForm1::dd1);
    connect(SpeedButton4, &PressButton::mouseDown, this, &TForm1::rr);
    connect(SpeedButton4, &PressButton::mouseUp, this, &TForm1::rr1);
    connect(SpeedButton5, &PressButton::mouseDown, this, &TForm1::zp);
    connect(SpeedButton5, &PressButton::mouseUp, this, &TForm1::zp1);
    connect(SpeedButton6, &PressButton::mouseDown, this, &TForm1::zm);
    connect(SpeedButton6, &PressButton::mouseUp, this, &TForm1::zm1);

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

    connect(Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(OVLYpage, &SpinEdit::changed, this, &TForm1::OVLYpageChange);
}

void TForm1::FormCreate()
{
    camera_ = CameraFlags{};
    port_ = BusPort{};
    Button12Click();
}

void TForm1::RadioGroup2Click()
{
    // A command held across the change (the arrow keys move the port group
    // while the mouse holds a camera button) ends on the board it started on.
    endCameraCommands();
    const int com = RadioGroup2->itemIndex() + 1;
    port_ = {comports::baseForCom(com), QStringLiteral("COM%1").arg(com)};
    if (portbusy::isBusy(comports::deviceForCom(com)))
        showMessage(QStringLiteral(" DANGER :  ** COM busy **   Select new one!"));
    else
        showMessage(QStringLiteral(" Selected COM ok!"));
}

// Every real change of the message restarts its ten-second countdown.
void TForm1::Msg2()
{
    Timer2->stop();
    Timer2->start();
}

void TForm1::Timer2Timer()
{
    Edit1->setText(idleMessage);
    Timer2->stop();
}

// Nothing is written on the way out, but for a camera command held at that
// moment (Alt+Q with a camera button pressed, or a termination signal): it
// ends first, as a release would, or the camera would go on moving after the
// program.  The scan stops first, so that no step runs before the loop ends.
void TForm1::endProgram()
{
    Timer1->stop();
    endCameraCommands();
    QCoreApplication::quit();
}

void TForm1::Button1Click()
{
    endProgram();
}

void TForm1::Exit2Click()
{
    endProgram();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    endProgram();
}

void TForm1::FindI2Ccircuits1Click()
{
    Button5Click();
}

void TForm1::Eng1Click()
{
    TabbedNotebookDlg1->showWindow();
}

void TForm1::Hard1Click()
{
    TabbedNotebookDlg->showWindow();
}

void TForm1::Hardware1Click()
{
    AboutBox->showWindow();
}

void showAsPanelTitle(QLabel* label)
{
    QFont title = label->font();
    title.setPixelSize(19);
    title.setBold(true);
    label->setFont(title);
    label->setStyleSheet(QStringLiteral("color: grey"));
}

std::uint16_t TForm1::busDelay() const
{
    return static_cast<std::uint16_t>(SpinEdit2->value());
}

void TForm1::showMessage(const QString& text)
{
    Edit1->setText(text);
}

void TForm1::logLine(const QString& line)
{
    auto* item = new QListWidgetItem(line, ListBox1);
    item->setSizeHint(QSize(0, logLineHeight));
}

// An emptied log shows its first line again.  Qt keeps the scroll position
// of a list emptied and refilled before it lays itself out again.
void TForm1::emptyLog()
{
    ListBox1->clear();
    ListBox1->scrollToTop();
}

void TForm1::prepareBus()
{
    INIT(port_.base);
    HITROST(busDelay());
}

bool TForm1::writeChip(std::uint8_t address, std::initializer_list<std::uint8_t> bytes)
{
    START(port_.base);
    const bool acknowledged = PISIBYTE(address, port_.base);
    if (acknowledged)
        for (std::uint8_t byte : bytes)
            PISIBYTE(byte, port_.base);
    STOP(port_.base);
    return acknowledged;
}
