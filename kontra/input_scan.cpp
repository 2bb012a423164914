// The automatic scan: every active output steps on to the next input at a
// fixed period, up to the scan limit.
#include "input_scan.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "main_window.h"
#include "widgets/placed.h"
#include "widgets/plain_edit.h"
#include "widgets/press_button.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

int nextScanRow(int row, int limit)
{
    int next = row + 1;
    if (next == 8)
        next = 0;
    if (next > limit)
        next = 0;
    return next;
}

namespace {

// The scan's first period, until the scan-time box is first changed.
constexpr int firstPeriodMs = 2000;

}  // namespace

void TForm1::createInputScan()
{
    QWidget* area = centralWidget();

    Button13 = placed<QPushButton>("Button13", {8, 380, 89, 26}, area, tr("Start &SCAN"));
    Button13->setToolTip(tr("Start AUTO loop"));
    Button13->setCursor(Qt::UpArrowCursor);

    OVLYpage = placed<SpinEdit>("OVLYpage", {96, 380, 29, 26}, area, 1, 9, 1, 4);
    OVLYpage->setTypingAllowed(false);
    OVLYpage->setFocusPolicy(Qt::ClickFocus);
    OVLYpage->setToolTip(tr("SCAN time (sec.)"));

    Label17 = placed<QLabel>("Label17", {28, 120, 35, 13}, area, tr("Scan"));
    Label5 = placed<QLabel>("Label5", {20, 136, 52, 13}, area, tr("RANGE"));
    Label5->setWordWrap(true);

    // Laid over the scan-limit group's empty ninth caption, as that caption:
    // a click on it picks the item beneath.
    Panel2 = placed<QLabel>("Panel2", {112, 317, 65, 17}, area, tr("Scan ALL inp."));
    Panel2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel2->raise();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(firstPeriodMs);
    Timer1->setTimerType(Qt::PreciseTimer);
}

void TForm1::connectInputScan()
{
    connect(Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(OVLYpage, &SpinEdit::changed, this, &TForm1::OVLYpageChange);
}

QList<QWidget*> TForm1::scanLockedControls() const
{
    return {Button12,    Button14,    SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4,
            SpeedButton5, SpeedButton6, CheckBox11, CheckBox12,   CheckBox13,   CheckBox14,
            CheckBox15,  CheckBox16,  CheckBox17,   CheckBox18,   CheckBox19,   CheckBox20,
            CheckBox21,  CheckBox22,  CheckBox23,   CheckBox24,   CheckBox25,   CheckBox26,
            CheckBox27,  CheckBox28,  Button5,      Button6,      Button7,      Button8,
            Button9,     Button17,    Button18,     Edit3,        RadioGroup2,  SpinEdit2};
}

void TForm1::Button13Click()
{
    if (Timer1->isActive()) {
        for (QWidget* control : scanLockedControls())
            control->setEnabled(true);
        Timer1->stop();
        Button13->setText(tr("Start SCAN"));
        Button13->setToolTip(tr("Start AUTO loop"));
    } else {
        for (QWidget* control : scanLockedControls())
            control->setEnabled(false);
        Button13->setToolTip(tr("Stop AUTO loop"));
        Timer1->start();
        Button13->setText(tr("Stop SCAN"));
    }
}

// One step: the routing written as it stands, then each active output moved
// on in turn, each move written through its column's handler.
void TForm1::Timer1Timer()
{
    const OutputRows rows = outputRows();
    updateCrosspoint();
    const int limit = RadioGroup1->itemIndex();
    const std::array<RadioGroup*, 4> columns = outputColumns();
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (rows[k] >= 0)
            columns[k]->setItemIndex(nextScanRow(rows[k], limit));
}

void TForm1::OVLYpageChange()
{
    Timer1->setInterval(OVLYpage->value() * 1000);
}
