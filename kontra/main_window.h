#pragma once
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "crosspoint.h"
#include "relay_board.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QGroupBox;
class QTimer;
class ClickLabel;
class Gauge;
class PlainEdit;
class PressButton;
class RadioGroup;
class SpinEdit;

// The selected serial port: its 8250 base address for the bus library and
// its COM name for the busy test.
struct BusPort {
    std::uint16_t base = 0x2F8;
    QString name = QStringLiteral("COM2");
};

// The control panel's one window.  The controls hold the operator's state;
// every update rebuilds its bytes from them.  Handlers are named after their
// control and event; a handler that sets a control's value runs that
// control's handler when the value really changes.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The window and its frame.
    QMenuBar* MainMenu1;
    QAction *Exit2, *FindI2Ccircuits1, *Eng1, *Hard1, *Hardware1;
    QLabel* Label3;
    SpinEdit* SpinEdit2;
    RadioGroup* RadioGroup2;
    QLineEdit* Edit1;
    QTimer* Timer2;
    QListWidget* ListBox1;
    QPushButton* Button1;

    // Bus tools.
    QFrame* Bevel2;
    QLabel* Label4;
    QPushButton *Button8, *Button17, *Button6, *Button7, *Button9, *Button5, *Button18;
    PlainEdit* Edit3;
    Gauge* Gauge1;

    // RBNK power-switch board and camera.
    QFrame* Bevel3;
    QLabel *Label21, *Label22, *Label23, *Label6;
    QCheckBox *CheckBox11, *CheckBox12, *CheckBox13, *CheckBox14, *CheckBox15, *CheckBox16,
        *CheckBox17, *CheckBox18, *CheckBox19, *CheckBox20, *CheckBox21, *CheckBox22, *CheckBox23,
        *CheckBox24, *CheckBox25, *CheckBox26, *CheckBox27, *CheckBox28;
    QGroupBox* GroupBox1;
    QLabel *Panel3, *Label7;
    PressButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
        *SpeedButton6;
    QPushButton* Button14;

    // XMAT crosspoint.
    QFrame *Bevel1, *Bevel4;
    RadioGroup* RadioGroup1;
    QLabel* Label19;
    RadioGroup *RadioGroup4, *RadioGroup5, *RadioGroup6, *RadioGroup7;
    ClickLabel *Label13, *Label14, *Label15, *Label16;
    QLabel *Label20, *Panel1, *Label2;
    QCheckBox *CheckBox10, *CheckBox1, *CheckBox29;
    QPushButton* Button12;

    // Automatic input scan.
    QPushButton* Button13;
    SpinEdit* OVLYpage;
    QLabel *Label17, *Label5, *Panel2;
    QTimer* Timer1;

    // Every held camera command ends on the board alone, as its release
    // would, for an exit that leaves no time to draw.
    void endCameraCommandsOnBus();

    // Window and port selection.
    void FormCreate();
    void RadioGroup2Click();
    void Msg2();
    void Timer2Timer();
    void Button1Click();
    void Exit2Click();
    void FindI2Ccircuits1Click();
    void Eng1Click();
    void Hard1Click();
    void Hardware1Click();

    // Bus tools.
    void Button8Click();
    void Button9Click();
    void Button17Click();
    void Button6Click();
    void Button7Click();
    void Button5Click();
    void Button18Click();

    // Power-switch board.
    void Button14Click();
    void CheckBox11Click();
    void CheckBox12Click();
    void CheckBox13Click();
    void CheckBox14Click();
    void CheckBox15Click();
    void CheckBox16Click();
    void CheckBox17Click();
    void CheckBox18Click();
    void CheckBox19Click();
    void CheckBox20Click();
    void CheckBox21Click();
    void CheckBox22Click();
    void CheckBox23Click();
    void CheckBox24Click();
    void CheckBox25Click();
    void CheckBox26Click();
    void CheckBox27Click();
    void CheckBox28Click();
    void xx();
    void xx2();
    void down();
    void up();
    void dd();
    void dd1();
    void rr();
    void rr1();
    void zp();
    void zp1();
    void zm();
    void zm1();

    // Crosspoint.
    void Button12Click();
    void RadioGroup4Click();
    void RadioGroup5Click();
    void RadioGroup6Click();
    void RadioGroup7Click();
    void Label13Click();
    void Label14Click();
    void Label15Click();
    void Label16Click();
    void CheckBox10Click();
    void CheckBox1Click();
    void CheckBox29Click();

    // Automatic scan.
    void Button13Click();
    void Timer1Timer();
    void OVLYpageChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests read the bus port and the camera flags through this.
    friend struct TForm1TestAccess;

    void endProgram();
    // Every held camera command ends as its button's release ends it.
    void endCameraCommands();
    // The controls that the automatic scan locks.
    QList<QWidget*> scanLockedControls() const;
    void createMenuBar();
    void connectMenuBar();
    void createWindowControls();
    void connectWindowControls();
    void createBusTools();
    void connectBusTools();
    void createRelayBoard();
    void connectRelayBoard();
    void createCameraButtons();
    void connectCameraButtons();
    void createCrosspoint();
    void connectCrosspoint();
    void createInputScan();
    void connectInputScan();

    // Shared by the panels that drive the bus.
    std::uint16_t busDelay() const;
    void showMessage(const QString& text);
    void logLine(const QString& line);
    void emptyLog();
    // INIT with the delay in force, then HITROST with the delay box.
    void prepareBus();
    // START, the address, the data bytes only when the address is
    // acknowledged (their acknowledges not looked at), STOP.
    bool writeChip(std::uint8_t address, std::initializer_list<std::uint8_t> bytes);
    void writeRelayBoard(const RelayImage& image, const std::function<void(const QString&)>& missing);

    RelayBoxes relayBoxes() const;
    std::array<RadioGroup*, 4> outputColumns() const;
    OutputRows outputRows() const;
    void showRouting(const OutputRows& rows);
    void followLinks(const OutputRows& rows);
    void logCrosspoint(const CrosspointImage& image);
    void writeCrosspoint(const CrosspointImage& image);
    void switchOutputOff(RadioGroup* column);
    void cameraCommand(const QString& label, bool CameraFlags::*flag, bool on);

    BusPort port_;
    CameraFlags camera_;
};
