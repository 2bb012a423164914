// The bus tools: the bus driven by hand, one step per click, and the scan of
// every address byte.
#include "bus_tools.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "main_window.h"
#include "widgets/placed.h"
#include "widgets/gauge.h"
#include "widgets/plain_edit.h"

namespace {

bool isDigitOf(QChar c, int base)
{
    const char a = c.unicode() < 0x80 ? c.toLatin1() : '\0';
    if (a >= '0' && a <= '9')
        return true;
    return base == 16 && ((a >= 'a' && a <= 'f') || (a >= 'A' && a <= 'F'));
}

}  // namespace

std::optional<int> convertByteText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    }
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (!isDigitOf(c, base))
            return std::nullopt;
    bool ok = false;
    const int value = digits.toInt(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

namespace {

constexpr std::uint16_t manualConditionDelay = 20000;
constexpr int lastAddressByte = 254;

QPushButton* toolButton(const char* name, const QRect& place, QWidget* parent, const QString& caption,
                        const QString& hint)
{
    auto* button = placed<QPushButton>(name, place, parent, caption);
    button->setToolTip(hint);
    return button;
}

}  // namespace

void TForm1::createBusTools()
{
    QWidget* area = centralWidget();

    Bevel2 = placed<QFrame>("Bevel2", {264, 0, 361, 97}, area);
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel2->setToolTip(tr("I2C service tools"));
    Bevel2->lower();  // beneath the bus log, which stands inside it

    Label4 = placed<QLabel>("Label4", {384, 46, 48, 25}, area, tr("I2C"));

    Button8 = toolButton("Button8", {272, 8, 81, 17}, area, tr("START"), tr("Send START state to I2C bus"));
    Button17 = toolButton("Button17", {272, 24, 81, 17}, area, tr("WR data"), tr("Write Byt to I2C bus"));
    Button6 = toolButton("Button6", {272, 40, 81, 17}, area, tr("RD data"), tr("Read Byte from I2C bus"));
    Button7 = toolButton("Button7", {272, 56, 81, 17}, area, tr("RD last"), tr("Read last Byte from I2C bus"));
    Button9 = toolButton("Button9", {272, 72, 81, 17}, area, tr("STOP"), tr("Send STOP state to I2C bus"));

    Edit3 = placed<PlainEdit>("Edit3", {384, 20, 41, 21}, area, QStringLiteral("0"));
    Edit3->setMaxLength(3);
    Edit3->setToolTip(tr("Enter Byte for I2C bus (dec. value 0-254 only!)"));

    Button5 = toolButton("Button5", {448, 8, 73, 17}, area, tr("Find IC's"), tr("Find all connected I2C circuits"));
    Button18 = toolButton("Button18", {448, 40, 73, 17}, area, tr("CLS"), tr("Clear I2C window"));

    Gauge1 = placed<Gauge>("Gauge1", {360, 72, 169, 17}, area, 0, lastAddressByte);
}

void TForm1::connectBusTools()
{
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button17, &QPushButton::clicked, this, &TForm1::Button17Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button18, &QPushButton::clicked, this, &TForm1::Button18Click);
}

// A failed line access: nothing logged for the step, its reason in the
// message line.
bool TForm1::toolStepFailed()
{
    if (!lineFailure_)
        return false;
    showMessage(lineFailureText());
    return true;
}

void TForm1::Button8Click()
{
    lineFailure_ = 0;
    setBusDelay(manualConditionDelay);
    busInit();
    busStart();
    if (!toolStepFailed())
        logLine(QStringLiteral("START"));
}

void TForm1::Button9Click()
{
    lineFailure_ = 0;
    setBusDelay(manualConditionDelay);
    busInit();
    busStop();
    if (!toolStepFailed())
        logLine(QStringLiteral("STOP"));
}

void TForm1::Button17Click()
{
    const std::optional<int> value = convertByteText(Edit3->text());
    if (!value || *value < 0 || *value > lastAddressByte) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        tr("Number out of range !"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    Edit3->setText(QString::number(*value));
    lineFailure_ = 0;
    const bool acknowledged = busWrite(static_cast<std::uint8_t>(*value));
    if (toolStepFailed())
        return;
    if (acknowledged)
        logLine(Edit3->text());
    else
        logLine(QStringLiteral("No ACK!"));
}

void TForm1::Button6Click()
{
    lineFailure_ = 0;
    const std::uint8_t byte = busRead();
    if (!toolStepFailed())
        logLine(QStringLiteral("<- ") + QString::number(byte));
}

void TForm1::Button7Click()
{
    lineFailure_ = 0;
    const std::uint8_t byte = busReadLast();
    if (!toolStepFailed())
        logLine(QStringLiteral("<-L ") + QString::number(byte));
}

// Every address byte is probed as it is, read/write bit included.  A chip
// that acknowledges its read address starts to transmit and may hold the
// data line low; one byte read without acknowledge makes it let go, so the
// next probe's start condition is valid for every chip.  A probe whose line
// access fails lists nothing, and the message line says why.  A camera
// command held meanwhile (the scan started from the keyboard) would move the
// camera for the whole scan: it ends first.
void TForm1::Button5Click()
{
    endCameraCommands();
    lineFailure_ = 0;
    busInit();
    emptyLog();
    setBusDelay(busDelay());
    Gauge1->setProgress(0);
    int failure = lineFailure_;
    for (int address = 0; address <= lastAddressByte; ++address) {
        lineFailure_ = 0;
        busStart();
        Gauge1->setProgress(address);
        if (busWrite(static_cast<std::uint8_t>(address)) && !lineFailure_) {
            logLine(QString::number(address));
            if (address & 1)
                busReadLast();
        }
        busStop();
        failure = failure ? failure : lineFailure_;
    }
    lineFailure_ = failure;
    toolStepFailed();
}

void TForm1::Button18Click() { clearBusWindow(); }

void TForm1::clearBusWindow()
{
    emptyLog();
    Gauge1->setProgress(0);
    Edit3->setText(QStringLiteral("0"));
}
