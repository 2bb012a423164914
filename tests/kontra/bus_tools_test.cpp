#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "bus_log.h"
#include "bus_tools.h"
#include "site_fixture.h"
#include "widgets/gauge.h"
#include "widgets/plain_edit.h"
#include "widgets/spin_edit.h"

namespace {

// Clicks the button and answers the modal box it may open; returns the box's text.
QString clickAnsweringBox(QPushButton* button)
{
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    return shown;
}

// The delay of the waits since the counts were taken.
std::uint64_t delayOfWaits(const serbus::sim::Site& site, serbus::sim::Site::Counts before)
{
    const auto now = site.counts();
    return (now.waitCounts - before.waitCounts) / (now.waits - before.waits);
}

}  // namespace

TEST(ByteBoxText, ConvertsAsTheBoxReadsIt)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"254", 254}, {"255", 255}, {"-1", -1},  {"abc", {}}, {"12 ", {}},  {"", {}},
        {"   ", {}},  {" 12", 12},  {"+12", 12}, {"$1F", 31}, {"$fe", 254}, {"-0", 0},
        {"07", 7},    {" 07", 7},   {"$", {}},   {"+", {}},   {"1 2", {}},  {"0x1F", {}},
        {"+-1", {}},  {"$-1", {}},  {"99999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertByteText(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

using BusTools = WindowOnSite;

TEST_F(BusTools, AddressScanListsEveryAnsweringByteAndFillsTheGauge)
{
    QTest::mouseClick(form.Button5, Qt::LeftButton);

    EXPECT_EQ(busLog(form), QStringList({"118", "119", "120", "121", "122", "123", "144", "145",
                                           "146", "147", "148", "149", "150", "151"}));
    EXPECT_EQ(form.Gauge1->progress(), 254);
}

// A crosspoint chip that acknowledged its read address sends register 0;
// reading 0x00 it would hold the data line low through the next probes.
TEST_F(BusTools, AddressScanFindsChipsAfterOneThatHoldsTheLineLow)
{
    site.setRegisters(0x90, {0x00, 0x00, 0x00});
    site.setLatch(0x76, 0x00);
    form.FindI2Ccircuits1->trigger();

    EXPECT_EQ(busLog(form).size(), 14);
    EXPECT_EQ(busLog(form).last(), "151");
}

// Every byte 0 to 254, read/write bit included, one transaction each; the
// opening idle still runs at the delay in force before the scan.
TEST_F(BusTools, AddressScanProbesEveryByteButTheLastOnce)
{
    form.Button8Click();  // leaves the delay at 20000
    form.SpinEdit2->setValue(501);
    site.clearTranscript();
    const auto before = site.counts();
    QTest::mouseClick(form.Button5, Qt::LeftButton);

    std::vector<std::string> probes;
    for (const std::string& token : site.transcript())
        if (token.starts_with("AW:") || token.starts_with("AR:"))
            probes.push_back(token);
    std::vector<std::string> expected;
    char token[8];
    for (int address = 0; address <= 254; ++address) {
        std::snprintf(token, sizeof token, "A%c:%02X", address & 1 ? 'R' : 'W', address >> 1);
        expected.push_back(token);
    }
    EXPECT_EQ(probes, expected);
    EXPECT_EQ(site.transactions(), 255);
    EXPECT_EQ(site.transcript().back(), "P");

    // The idle is two waits (clock high, then the data line released).
    const auto now = site.counts();
    EXPECT_EQ(now.waitCounts - before.waitCounts, 2 * 20000 + (now.waits - before.waits - 2) * 501);
    EXPECT_EQ(form.Gauge1->progress(), 254);
}

TEST_F(BusTools, AddressScanOfAnEmptyBusLogsNothing)
{
    site.removeChip(0x76);
    site.removeChip(0x78);
    site.removeChip(0x7A);
    for (std::uint8_t chip : {std::uint8_t{0x90}, std::uint8_t{0x92}, std::uint8_t{0x94}, std::uint8_t{0x96}})
        site.removeChip(chip);
    form.ListBox1->addItem("old");
    form.Edit3->setText("77");

    form.Button5Click();

    EXPECT_TRUE(busLog(form).isEmpty());
    EXPECT_EQ(form.Gauge1->progress(), 254);
    EXPECT_EQ(form.Edit3->text(), "77");
}

TEST_F(BusTools, StartAndStopAreLoggedAndTimedWithTheirOwnDelay)
{
    site.clearTranscript();
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    const auto afterStart = site.counts();
    form.Edit3->setText("118");
    QTest::mouseClick(form.Button17, Qt::LeftButton);
    EXPECT_EQ(delayOfWaits(site, afterStart), 20000u);
    QTest::mouseClick(form.Button9, Qt::LeftButton);

    EXPECT_EQ(busLog(form).mid(busLog(form).size() - 3), QStringList({"START", "118", "STOP"}));
    EXPECT_EQ(site.transcriptText(), "S AW:3B A P");
}

TEST_F(BusTools, ReadsAfterAStartRunAtItsDelayToo)
{
    form.SpinEdit2->setValue(501);
    form.Button5Click();
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    for (QPushButton* read : {form.Button6, form.Button7}) {
        const auto before = site.counts();
        QTest::mouseClick(read, Qt::LeftButton);
        EXPECT_EQ(delayOfWaits(site, before), 20000u) << read->text().toStdString();
    }
}

TEST_F(BusTools, ByteWriteAfterAnAddressScanUsesTheDelayBox)
{
    form.SpinEdit2->setValue(501);
    form.Button5Click();
    const auto before = site.counts();
    form.Edit3->setText("0");
    form.Button17Click();
    EXPECT_EQ(delayOfWaits(site, before), 501u);
}

TEST_F(BusTools, LettersInTheDelayBoxReadAsOne)
{
    form.SpinEdit2->findChild<QLineEdit*>()->setText("ab");
    form.Button5Click();
    const auto before = site.counts();
    form.Button17Click();
    EXPECT_EQ(delayOfWaits(site, before), 1u);
}

TEST_F(BusTools, ByteWriteRewritesTheBoxAndLogsTheAcknowledge)
{
    form.Button8Click();
    form.Edit3->setText("$76");
    form.Button17Click();
    EXPECT_EQ(form.Edit3->text(), "118");
    EXPECT_EQ(busLog(form).last(), "118");

    form.Button8Click();
    form.Edit3->setText(" 07");
    form.Button17Click();
    EXPECT_EQ(form.Edit3->text(), "7");
    EXPECT_EQ(busLog(form).last(), "No ACK!");
}

TEST_F(BusTools, ByteOutOfRangeOpensTheBoxAndTouchesNothing)
{
    for (const char* text : {"255", "-1", "abc", "12 ", ""}) {
        form.Edit3->setText(text);
        const QStringList logBefore = busLog(form);
        site.clearTranscript();
        const auto before = site.counts();

        EXPECT_EQ(clickAnsweringBox(form.Button17), "Number out of range !") << text;

        EXPECT_EQ(form.Edit3->text(), text);
        EXPECT_EQ(busLog(form), logBefore);
        EXPECT_EQ(site.counts().controlUpdates, before.controlUpdates) << text;
    }
}

TEST_F(BusTools, ReadsLogTheByteWithTheirMarks)
{
    site.setRegisters(0x90, {0x0C, 0x00, 0x02});
    form.Button8Click();
    form.Edit3->setText("145");
    form.Button17Click();
    form.Button6Click();
    form.Button7Click();
    form.Button9Click();

    EXPECT_EQ(busLog(form).mid(busLog(form).size() - 3), QStringList({"<- 12", "<-L 0", "STOP"}));
    // The last read leaves the data line released, so the stop makes no
    // stop condition.
    EXPECT_TRUE(site.transcriptText().ends_with("AR:48 A DR:0C A DR:00 N"));
}

// The log shows about five lines; one scrolled down and then emptied shows
// its new lines from the first.
TEST_F(BusTools, AnEmptiedLogShowsItsFirstLineAgain)
{
    struct Case {
        const char* how;
        QPushButton* TForm1::*button;
        const char* firstLine;
    };
    const Case cases[] = {
        {"Find IC's", &TForm1::Button5, "118"},
        {"CLS", &TForm1::Button18, "START"},
    };
    form.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        for (int i = 0; i < 40; ++i)
            form.Button8Click();
        form.ListBox1->scrollToBottom();
        QApplication::processEvents();

        // Emptied and refilled before the list lays itself out again, as
        // the relay-board and crosspoint updates do with clear bus window.
        QTest::mouseClick(form.*c.button, Qt::LeftButton);
        if (c.button == &TForm1::Button18)
            for (int i = 0; i < 40; ++i)
                form.Button8Click();
        QApplication::processEvents();

        QListWidgetItem* top = form.ListBox1->itemAt(0, 0);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->text().toStdString(), c.firstLine);
        EXPECT_EQ(form.ListBox1->row(top), 0);
    }
}

TEST_F(BusTools, ClearBusWindowEmptiesLogGaugeAndByteBox)
{
    form.Button5Click();
    form.Edit3->setText("77");
    QTest::mouseClick(form.Button18, Qt::LeftButton);
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_EQ(form.Gauge1->progress(), 0);
    EXPECT_EQ(form.Edit3->text(), "0");
}

TEST_F(BusTools, ByteBoxTakesThreeCharactersAndKeepsItsCursorOnFocus)
{
    form.show();
    form.Edit3->setText("");
    QTest::keyClicks(form.Edit3, "12345");
    EXPECT_EQ(form.Edit3->text(), "123");

    form.Button8->setFocus(Qt::OtherFocusReason);
    form.Edit3->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(form.Edit3->hasSelectedText());
}

// A line access that fails in a manual step: nothing logged for it (its
// answer means nothing), its reason in the message line.  The transfer it
// cut takes no further byte until STOP (or START) ends it.
TEST(BusToolsOnAFailingPort, AFailedStepLogsNothingAndSaysWhy)
{
    FailingSite site;
    const AttachedPort attached(0x2F8, site);
    TForm1 form;
    form.Button18Click();
    site.failAccess(3);
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    EXPECT_EQ(busLog(form), QStringList{});
    EXPECT_EQ(form.Edit1->text(), " ERROR :  COM2: Connection timed out !!!");
    form.Edit1->clear();
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    EXPECT_EQ(busLog(form), QStringList{});
    EXPECT_EQ(form.Edit1->text(), " ERROR :  COM2: Connection timed out !!!");
    QTest::mouseClick(form.Button9, Qt::LeftButton);
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    EXPECT_EQ(busLog(form), (QStringList{"STOP", "<- 255"}));
}
