// The camera buttons of the RBNK board: each holds its command line on from
// the press of the mouse to its release.
#include <QGroupBox>
#include <QLabel>

#include "held_window.h"
#include "main_window.h"
#include "widgets/placed.h"
#include "widgets/press_button.h"

void TForm1::createCameraButtons()
{
    QWidget* area = centralWidget();

    GroupBox1 = placed<QGroupBox>("GroupBox1", {456, 248, 153, 105}, area);
    Panel3 = placed<QLabel>("Panel3", {13, 1, 128, 15}, GroupBox1, tr("Camera commands"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setAlignment(Qt::AlignCenter);
    Label7 = placed<QLabel>("Label7", {96, 24, 5, 14}, GroupBox1);

    SpeedButton1 = placed<PressButton>("SpeedButton1", {32, 24, 25, 25}, GroupBox1, tr("U"));
    SpeedButton2 = placed<PressButton>("SpeedButton2", {8, 48, 25, 25}, GroupBox1, tr("L"));
    SpeedButton3 = placed<PressButton>("SpeedButton3", {32, 72, 25, 25}, GroupBox1, tr("D"));
    SpeedButton4 = placed<PressButton>("SpeedButton4", {56, 48, 25, 25}, GroupBox1, tr("R"));
    SpeedButton5 = placed<PressButton>("SpeedButton5", {120, 72, 25, 25}, GroupBox1, tr("Z+"));
    SpeedButton6 = placed<PressButton>("SpeedButton6", {88, 72, 25, 25}, GroupBox1, tr("Z-"));
}

void TForm1::connectCameraButtons()
{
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
}

// A camera command line is on from the press of its button to the release.
void TForm1::cameraCommand(const QString& text, bool CameraFlags::*flag, bool on)
{
    Label7->setText(text);
    Label7->adjustSize();
    camera_.*flag = on;
    Button14Click();  // the relay-board update
}

void TForm1::endCameraCommands()
{
    for (PressButton* camera : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        camera->release();
}

// When Qt ends the program with exit() (its X connection broken), the
// windows cannot be drawn, but the board can still be written: the
// bus traffic of the release, without the window's part, on the window
// thread like all bus work.  Qt may find the connection broken while the
// window paints during a long update, between two of its bus operations:
// the board is then written whether a command is held or not, since the
// update cut short may have been the one that ends a command.  Its first
// step, the bus idle, ends the cut transaction.
void TForm1::endCameraCommandsOnBus()
{
    const bool cutShort = held_->letGo();
    if (camera_ == CameraFlags{} && !cutShort)
        return;
    camera_ = CameraFlags{};
    writeRelayBoard(relayImage(relayBoxes(), camera_), [](const QString&) {});  // no window to tell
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
