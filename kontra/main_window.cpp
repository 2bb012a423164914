#include "main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <iostream>

#include "com_ports.h"
#include "held_window.h"
#include "port_use.h"
#include "widgets/placed.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

namespace {

const QString idleMessage = QStringLiteral(" System messages");
constexpr int messageTimeoutMs = 10000;
constexpr int logLineHeight = 16;

// The device behind the port's COM name, which the busy test looks at and
// the lock is taken on.
std::optional<std::string> deviceOf(const BusPort& port)
{
    const std::optional<int> com = comports::comNumber(port.name.toStdString());
    return com ? std::optional(comports::deviceForCom(*com)) : std::nullopt;
}

bool isBusy(const BusPort& port, const portlock::PortLock& lock)
{
    const std::optional<std::string> device = deviceOf(port);
    return !device || portBusy(*device, lock);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), held_(new HeldWindow(this))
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

    createMenuBar();
    createWindowControls();
    createBusTools();
    createRelayBoard();
    createCrosspoint();
    createInputScan();
    // Every handler is connected after every control holds its design-time
    // value, so building the window runs none of them.
    connectMenuBar();
    connectWindowControls();
    connectBusTools();
    connectRelayBoard();
    connectCrosspoint();
    connectInputScan();

    setFixedSize(sizeHint());
    move(0, 0);
    FormCreate();
}

void TForm1::createWindowControls()
{
    QWidget* area = centralWidget();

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

void TForm1::connectWindowControls()
{
    connect(RadioGroup2, &RadioGroup::clicked, this, &TForm1::RadioGroup2Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Msg2);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::FormCreate()
{
    camera_ = CameraFlags{};
    port_ = BusPort{};
    lockBusPort();
    updateCrosspoint();
}

void TForm1::RadioGroup2Click()
{
    // A command held across the change (the arrow keys move the port group
    // while the mouse holds a camera button) ends on the board it started on.
    endCameraCommands();
    const int com = RadioGroup2->itemIndex() + 1;
    port_ = {comports::baseForCom(com), QStringLiteral("COM%1").arg(com)};
    lockBusPort();
    if (isBusy(port_, portLock_))
        showMessage(QStringLiteral(" DANGER :  ** COM busy **   Select new one!"));
    else
        showMessage(QStringLiteral(" Selected COM ok!"));
}

void TForm1::lockBusPort()
{
    held_->portChosen();
    if (const std::optional<std::string> device = deviceOf(port_))
        portLock_.take(*device, std::cerr);
    else
        portLock_.release();
}

// Every real change of the message restarts its ten-second countdown: a
// running timer starts its interval afresh.
void TForm1::Msg2()
{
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
// program.  The scan stops first, so that no step runs before the loop ends,
// and nothing the operator did after the quit request runs.
void TForm1::endProgram()
{
    held_->quitRequested();
    Timer1->stop();
    endCameraCommands();
    QCoreApplication::quit();
}

void TForm1::Button1Click()
{
    endProgram();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    endProgram();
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
