/*
 * Drives the window's relay-board controls against a simulated site and compares three views of
 * one update: the bytes held in the chips, the traffic on the bus and the window's own log. Two
 * tables pair each control with its bit, and the tests walk them, so wiring, captions and handlers
 * are checked from one place. Some tests call relayImage() directly, the others click, press or
 * call handlers on a form whose site was built before it. The transcript and the transaction count
 * add up until clearTranscript(), so a step is measured from the last clear. The camera tests
 * follow a held command through the different ways a hold can end.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bus_log.h"
#include "placement.h"
#include "relay_board.h"
#include "site_fixture.h"
#include "widgets/gauge.h"
#include "widgets/plain_edit.h"
#include "widgets/press_button.h"
#include "widgets/radio_group.h"

namespace {

// The write addresses as eight-bit bytes. The transcript shows the same chips by their seven-bit
// address, shifted right by one: 0x76 appears as 3B, 0x78 as 3C and 0x7A as 3D.
constexpr std::uint8_t ic1 = 0x76, ic2 = 0x78, ic3 = 0x7A;

// One board box: the line it drives, its control, its caption and its bit.
struct BoxBit {
    // Pointers to members, so one row can pick its field in whichever RelayBoxes a test builds and
    // its box on whichever form is under test.
    bool RelayBoxes::*line;
    QCheckBox* TForm1::*control;
    const char* caption;
    // Also the index into a RelayImage, so it must stay within 0 to 2.
    std::size_t chip;  // 0 IC-1, 1 IC-2, 2 IC-3
    std::uint8_t bit;
};

// The board's wiring, which is not the order on screen.
const BoxBit boxBits[] = {
    {&RelayBoxes::ena, &TForm1::CheckBox25, " ENA", 0, 0x01},
    {&RelayBoxes::a0, &TForm1::CheckBox26, " A0", 0, 0x02},
    {&RelayBoxes::a1, &TForm1::CheckBox27, " A1", 0, 0x04},
    {&RelayBoxes::a2, &TForm1::CheckBox28, " A2", 0, 0x08},
    {&RelayBoxes::lnk2, &TForm1::CheckBox21, " LNK2", 0, 0x10},
    {&RelayBoxes::lnk1, &TForm1::CheckBox20, " LNK1", 0, 0x20},
    {&RelayBoxes::hiPwr, &TForm1::CheckBox22, " HI PWR", 0, 0x40},
    {&RelayBoxes::tx23, &TForm1::CheckBox19, " 23TX", 0, 0x80},
    {&RelayBoxes::pip, &TForm1::CheckBox15, " PIP", 1, 0x01},
    {&RelayBoxes::wfax, &TForm1::CheckBox16, " WFAX", 1, 0x02},
    {&RelayBoxes::cam, &TForm1::CheckBox14, " CAM", 1, 0x04},
    {&RelayBoxes::link2, &TForm1::CheckBox12, " LINK2", 1, 0x08},
    {&RelayBoxes::link1, &TForm1::CheckBox11, " LINK1", 1, 0x10},
    {&RelayBoxes::aux1, &TForm1::CheckBox17, " AUX1", 1, 0x20},
    {&RelayBoxes::cm13, &TForm1::CheckBox13, " 13CM", 1, 0x40},
    {&RelayBoxes::aux2, &TForm1::CheckBox18, " AUX2", 1, 0x80},
    {&RelayBoxes::irLight, &TForm1::CheckBox23, " IR light", 2, 0x01},
    {&RelayBoxes::disable, &TForm1::CheckBox24, " Dis PS", 2, 0x80},
};

// One camera button: its flag, control, caption, state label, IC-3 bit and
// its press and release handlers.
struct CameraBit {
    // The flag behind the bit, reached by member pointer in a bare CameraFlags as well as in the
    // form's own, which cameraFlags() exposes.
    bool CameraFlags::*flag;
    PressButton* TForm1::*control;
    const char* caption;
    const char* label;
    std::uint8_t bit;
    // Called directly where a test wants the command without a mouse; otherwise the button's press
    // and release run them.
    void (TForm1::*press)();
    void (TForm1::*release)();
};

// Go by the rows, not by the handler names: "L" runs down() on press and up() on release, while
// "D" runs dd() and dd1(). The padding spaces in the labels count, since Label7's text is compared
// exactly.
const CameraBit cameraBits[] = {
    {&CameraFlags::up, &TForm1::SpeedButton1, "U", "   UP", 0x02, &TForm1::xx, &TForm1::xx2},
    {&CameraFlags::down, &TForm1::SpeedButton3, "D", "DOWN", 0x04, &TForm1::dd, &TForm1::dd1},
    {&CameraFlags::left, &TForm1::SpeedButton2, "L", " LEFT", 0x08, &TForm1::down, &TForm1::up},
    {&CameraFlags::right, &TForm1::SpeedButton4, "R", "RIGHT", 0x10, &TForm1::rr, &TForm1::rr1},
    {&CameraFlags::zoomIn, &TForm1::SpeedButton5, "Z+", "ZOOM +", 0x20, &TForm1::zp, &TForm1::zp1},
    {&CameraFlags::zoomOut, &TForm1::SpeedButton6, "Z-", "ZOOM -", 0x40, &TForm1::zm, &TForm1::zm1},
};

// The image expected when a single line is on: onlyBit(2, 0x40) is {0, 0, 0x40}. Tests compare the
// whole image with it, so a stray bit in any chip fails them as surely as a missing one.
RelayImage onlyBit(std::size_t chip, std::uint8_t bit)
{
    // The braces zero all three bytes; without them the two chips not named here would hold
    // garbage.
    RelayImage image{};
    image[chip] = bit;
    return image;
}

// With the table's bits this fills IC-1 and IC-2 to 255, but IC-3 has just two boxes, 0x01 and
// 0x80, which make 129. Its six middle bits belong to the camera.
RelayBoxes allBoxes()
{
    RelayBoxes boxes;
    for (const BoxBit& b : boxBits)
        boxes.*b.line = true;
    return boxes;
}

}  // namespace

TEST(RelayImage, FollowsTheBoardsWiring)
{
    struct Case {
        const char* what;
        RelayBoxes boxes;
        CameraFlags camera;
        RelayImage image;
    };
    // The sums come from the tables: ENA 1, A0 2 and A2 8 make 11; IR light 1 and Z- 0x40 make 65;
    // the six camera bits 0x02 to 0x40 make 0x7E. Designated initialisers must follow the order in
    // which RelayBoxes declares its fields, so reordering that struct can stop these rows
    // compiling.
    const Case cases[] = {
        {"all clear", {}, {}, {0, 0, 0}},
        {"LINK1, 23TX and Dis PS", {.link1 = true, .tx23 = true, .disable = true}, {}, {128, 16, 128}},
        {"all eighteen boxes", allBoxes(), {}, {255, 255, 129}},
        {"ENA, A0 and A2", {.ena = true, .a0 = true, .a2 = true}, {}, {11, 0, 0}},
        {"IR light with Z- held", {.irLight = true}, {.zoomOut = true}, {0, 0, 65}},
        {"every camera flag", {}, {true, true, true, true, true, true}, {0, 0, 0x7E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(relayImage(c.boxes, c.camera), c.image);
    }
}

// The sums above could hide two swapped lines of one chip, as in the all-boxes case. Setting one
// line at a time pins each to its own bit.
TEST(RelayImage, EachBoxAndEachFlagSetsItsOneBit)
{
    for (const BoxBit& b : boxBits) {
        SCOPED_TRACE(b.caption);
        RelayBoxes boxes;
        boxes.*b.line = true;
        EXPECT_EQ(relayImage(boxes, {}), onlyBit(b.chip, b.bit));
    }
    for (const CameraBit& c : cameraBits) {
        SCOPED_TRACE(c.label);
        CameraFlags camera;
        camera.*c.flag = true;
        EXPECT_EQ(relayImage({}, camera), onlyBit(2, c.bit));
    }
}

namespace {

// The window on its own site, the start-up traffic already cleared away.
class RelayBoard : public WindowOnSite {
protected:
    // GoogleTest builds the fixture's members, the form among them, before it calls SetUp(), so
    // the traffic of creating the window is on record by now and can be dropped here.
    void SetUp() override { site.clearTranscript(); }

    // Reads the simulated chips in the order of a RelayImage, so the result compares directly with
    // an expected image.
    RelayImage latches() const { return {site.latch(ic1), site.latch(ic2), site.latch(ic3)}; }

    // The log shows decimal where the transcript shows hexadecimal: {128, 16, 128} is logged as
    // "128", "16", "128" but sent as 80, 10, 80.
    static QStringList logged(const RelayImage& image)
    {
        return {QString::number(image[0]), QString::number(image[1]), QString::number(image[2])};
    }

    // The three transactions of one update, IC-1's byte first.
    static std::string boardWrite(const RelayImage& image)
    {
        // One transaction takes 19 characters, so three with two separating spaces and the final
        // null need 60. Each byte is printed as two upper-case digits, as the transcript has it.
        char text[128];
        std::snprintf(text, sizeof text,
                      "S AW:3B A DW:%02X A P S AW:3C A DW:%02X A P S AW:3D A DW:%02X A P", image[0],
                      image[1], image[2]);
        return text;
    }
};

}  // namespace

using RelayBoardAtStart = WindowOnSite;

// The camera group's contents sit in the group's own coordinates.
TEST_F(RelayBoardAtStart, PanelControlsSitWhereTheDesignPutsThem)
{
    // Moving GroupBox1 leaves its buttons' figures unchanged: SpeedButton1 at {32, 24} inside a
    // group at {456, 248} shows at {488, 272} in the panel.
    expectPlaces(form.centralWidget(), {
        {"Bevel3", {352, 104, 273, 265}},     {"Label21", {360, 344, 71, 22}},
        {"Label22", {368, 112, 59, 13}},      {"Label23", {464, 112, 68, 13}},
        {"Label6", {560, 112, 26, 13}},       {"CheckBox11", {368, 128, 65, 17}},
        {"CheckBox12", {368, 152, 65, 17}},   {"CheckBox13", {368, 176, 65, 17}},
        {"CheckBox14", {368, 200, 57, 17}},   {"CheckBox15", {368, 224, 49, 17}},
        {"CheckBox16", {368, 248, 65, 17}},   {"CheckBox17", {368, 272, 65, 17}},
        {"CheckBox18", {368, 296, 65, 17}},   {"CheckBox22", {464, 128, 73, 17}},
        {"CheckBox19", {464, 152, 57, 17}},   {"CheckBox20", {464, 176, 57, 17}},
        {"CheckBox21", {464, 200, 57, 17}},   {"CheckBox24", {464, 224, 65, 17}},
        {"CheckBox25", {552, 128, 49, 17}},   {"CheckBox26", {552, 152, 41, 17}},
        {"CheckBox27", {552, 176, 41, 17}},   {"CheckBox28", {552, 200, 41, 17}},
        {"CheckBox23", {552, 224, 65, 17}},   {"GroupBox1", {456, 248, 153, 105}},
        {"Panel3", {13, 1, 128, 15}},         {"Label7", {96, 24, 5, 14}},
        {"SpeedButton1", {32, 24, 25, 25}},   {"SpeedButton2", {8, 48, 25, 25}},
        {"SpeedButton3", {32, 72, 25, 25}},   {"SpeedButton4", {56, 48, 25, 25}},
        {"SpeedButton5", {120, 72, 25, 25}},  {"SpeedButton6", {88, 72, 25, 25}},
        {"Button14", {176, 16, 81, 25}},
    });
    EXPECT_EQ(form.Label21->text(), "RBNK");
    EXPECT_EQ(form.Label22->text(), "relay 1A");
    EXPECT_EQ(form.Label23->text(), "relay 10A");
    EXPECT_EQ(form.Label6->text(), "VID");
    EXPECT_EQ(form.Panel3->text(), "Camera commands");
    EXPECT_EQ(form.Button14->text(), "Init RBNK");
    EXPECT_EQ(form.Button14->toolTip(), "Test RBNK module");
    EXPECT_EQ(form.CheckBox23->toolTip(), "Enable night vision");
}

// Uses the fixture without the clearing SetUp(), because the traffic of creating the window is the
// very thing examined.
TEST_F(RelayBoardAtStart, TheBoardIsNotWrittenAtStart)
{
    // Guards the loop below, which would pass on an empty transcript without having looked at
    // anything.
    EXPECT_GT(site.transactions(), 0);  // the crosspoint chips get their routing
    // rfind with position 0 tests the start of the word only, so a data byte such as DW:3B is not
    // taken for an address.
    for (const std::string& word : site.transcript())
        EXPECT_TRUE(word.rfind("AW:3", 0) != 0) << word;  // the board: 3B, 3C, 3D
    // The simulated latch reads 0xFF until something is written. A start-up write of the cleared
    // boxes would have left 0x00 instead.
    EXPECT_EQ(site.latch(ic1), 0xFF);
    EXPECT_EQ(site.latch(ic2), 0xFF);
    EXPECT_EQ(site.latch(ic3), 0xFF);
}

TEST_F(RelayBoard, EveryBoxClickWritesTheWholeImageToAllThreeChips)
{
    for (const BoxBit& b : boxBits) {
        SCOPED_TRACE(b.caption);
        QCheckBox* box = form.*b.control;
        ASSERT_EQ(box->text(), QString::fromLatin1(b.caption));
        const RelayImage image = onlyBit(b.chip, b.bit);

        // Stale contents are planted so that the checks prove they are replaced. Four lines, one
        // more than an update logs, would show up if the new lines were added to the old or only
        // overwrote the first three.
        form.ListBox1->addItems({"left", "over", "from", "before"});
        form.Edit3->setText("77");
        site.clearTranscript();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(latches(), image);
        EXPECT_EQ(busLog(form), logged(image));
        EXPECT_EQ(site.transcriptText(), boardWrite(image));
        EXPECT_EQ(form.Edit3->text(), "0");
        EXPECT_EQ(form.Gauge1->progress(), 0);

        // The second click also restores the all-clear board, without which the next box's image
        // would hold two bits and not match onlyBit().
        site.clearTranscript();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(site.transcriptText(), boardWrite({0, 0, 0}));
        EXPECT_EQ(busLog(form), logged({0, 0, 0}));
    }
}

TEST_F(RelayBoard, ABoxChangedFromTheKeyboardWritesTheBoardOnce)
{
    form.show();
    // A widget gets the keyboard focus only in the active window, hence the wait before
    // setFocus().
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.CheckBox19->setFocus();
    site.clearTranscript();
    QTest::keyClick(form.CheckBox19, Qt::Key_Space);
    EXPECT_TRUE(form.CheckBox19->isChecked());
    // Three transactions are one update, one for each chip. Six would mean that the key's click
    // and the change of state had each written the board.
    EXPECT_EQ(site.transactions(), 3);
    EXPECT_EQ(site.latch(ic1), 0x80);
}

TEST_F(RelayBoard, AProgramStepWritesOnlyWhenItChangesABox)
{
    for (const BoxBit& b : boxBits) {
        SCOPED_TRACE(b.caption);
        QCheckBox* box = form.*b.control;
        // The box is already clear, and QCheckBox signals a toggle only when the state really
        // changes, so nothing may reach the bus.
        box->setChecked(false);
        EXPECT_EQ(site.transactions(), 0);

        box->setChecked(true);
        EXPECT_EQ(site.transactions(), 3);
        EXPECT_EQ(latches(), onlyBit(b.chip, b.bit));

        site.clearTranscript();
        box->setChecked(true);
        EXPECT_EQ(site.transactions(), 0);

        box->setChecked(false);
        // Unchecking wrote three transactions of its own. They must be dropped, or the next box's
        // first check would count them.
        site.clearTranscript();
    }
}

TEST_F(RelayBoard, InitWritesTheSameImageAgain)
{
    form.CheckBox11->setChecked(true);
    form.CheckBox19->setChecked(true);
    form.CheckBox24->setChecked(true);
    const RelayImage image{128, 16, 128};
    EXPECT_EQ(latches(), image);

    // No box changes between the runs, so this shows that the button writes unconditionally,
    // unlike setChecked(), and that an update does not alter the image it sends.
    for (int run = 0; run < 2; ++run) {
        site.clearTranscript();
        QTest::mouseClick(form.Button14, Qt::LeftButton);
        EXPECT_EQ(site.transcriptText(), boardWrite(image));
        EXPECT_EQ(busLog(form), logged(image));
    }
    EXPECT_EQ(form.Edit1->text(), " System messages");
}

// The update idles the bus at the delay left by the operation before it (here
// the manual start's 20000) and only then takes the delay box's value.
TEST_F(RelayBoard, IdlesAtTheDelayInForceThenWritesAtTheDelayBoxs)
{
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    // Taken after the manual start, so its own waits at 20000 stay out of the difference.
    const auto before = site.counts();
    QTest::mouseClick(form.Button14, Qt::LeftButton);
    const auto after = site.counts();

    const std::uint64_t waits = after.waits - before.waits;
    constexpr std::uint64_t idleWaits = 2;  // clock released, then data
    // The factor 1 is the delay box's value. With 102 waits in all, the two idle ones give 40000
    // and the other 100 give 100, so 40100. Taking the new delay too early, or too late, changes
    // the sum by thousands.
    EXPECT_EQ(after.waitCounts - before.waitCounts, idleWaits * 20000 + (waits - idleWaits) * 1);
}

TEST_F(RelayBoard, AMissingChipIsReportedAndTheOthersStillWritten)
{
    // Removed before any update, so IC-2's latch keeps its unwritten 0xFF to the end.
    site.removeChip(ic2);
    form.CheckBox25->setChecked(true);  // IC-1 0x01
    form.CheckBox11->setChecked(true);  // IC-2 0x10
    // Leaves just the third update on record. It carries all three boxes, not merely the one that
    // changed.
    site.clearTranscript();
    form.CheckBox23->setChecked(true);  // IC-3 0x01

    EXPECT_EQ(form.Edit1->text(), " ERROR :  RBNK IC-2 not found !!!");
    EXPECT_EQ(site.latch(ic1), 0x01);
    EXPECT_EQ(site.latch(ic2), 0xFF);
    EXPECT_EQ(site.latch(ic3), 0x01);
    // IC-2's address is refused with N, so its stop follows at once and no data byte is sent. The
    // log below still lists the 16 meant for it.
    EXPECT_EQ(site.transcriptText(), "S AW:3B A DW:01 A P S AW:3C N P S AW:3D A DW:01 A P");
    EXPECT_EQ(busLog(form), logged({1, 16, 1}));
}

// A request the adapter loses in IC-2's transaction (the fourth change of
// its address byte, after the opening INIT's 2 accesses, IC-1's 62 and its
// START's 2): IC-2's error text, none of its bytes latched, the others
// written.
TEST(RelayBoardOnAFailingPort, AFailedRequestIsTheChipsErrorAndItTakesNothing)
{
    // Declared before the attachment and the form, so it is destroyed last and the window never
    // outlives the port it writes to.
    FailingSite site;
    const AttachedPort attached(0x2F8, site);
    TForm1 form;
    form.CheckBox25->setChecked(true);
    // failAccess() counts from this call, so it must follow the first box's complete update. The
    // 70th access from here fails, and FailingSite then ignores line changes until clearFailure().
    site.failAccess(2 + 62 + 2 + 4);
    site.clearTranscript();
    form.CheckBox11->setChecked(true);
    EXPECT_EQ(form.Edit1->text(), " ERROR :  RBNK IC-2 not found !!!");
    EXPECT_EQ(site.latch(0x76), 0x01);
    // Zero, not 0xFF, because the first box's update had already written all three chips.
    EXPECT_EQ(site.latch(0x78), 0x00) << "the earlier write stands";
    EXPECT_EQ(site.latch(0x7A), 0x00);
    EXPECT_EQ(site.transcriptText().find("DW:10"), std::string::npos) << site.transcriptText();
}

// The same on a slow port (0.2 ms a line change), whose byte operations the
// window makes on a thread of its own while it paints: a failure in IC-2's
// data byte, after its address was acknowledged (29 accesses), is still
// IC-2's error.
TEST(RelayBoardOnAFailingPort, ASlowPortsFailureIsTheChipsErrorToo)
{
    class SlowFailingSite : public FailingSite {
        // Only line changes are slowed; readStatus() stays fast. The override may be private,
        // since the library calls it through the base class.
        void setControl(serbus::ModemControl bit, bool set) override
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            FailingSite::setControl(bit, set);
        }
    } site;
    const AttachedPort attached(0x2F8, site);
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.CheckBox25->setChecked(true);
    // The 99th access, which falls within the data byte 0x10 that LINK1 sends. IC-2 has answered
    // by then, so this failure cannot be recognised by a missing acknowledgement of the address.
    site.failAccess(2 + 62 + 2 + 29 + 4);
    form.CheckBox11->setChecked(true);
    EXPECT_EQ(form.Edit1->text(), " ERROR :  RBNK IC-2 not found !!!");
    EXPECT_EQ(site.latch(0x76), 0x01);
    EXPECT_EQ(site.latch(0x78), 0x00);
}

TEST_F(RelayBoard, NoBoardGivesTheThreeErrorsInTurn)
{
    for (std::uint8_t chip : {ic1, ic2, ic3})
        site.removeChip(chip);
    QStringList messages;
    std::vector<std::string> busSoFar;  // at each message
    // Edit1 keeps just the latest text, so the messages have to be caught as they pass. The lambda
    // runs inside setText(), which makes the transcript it copies the state of the bus at that
    // very moment.
    QObject::connect(form.Edit1, &QLineEdit::textChanged, [&](const QString& text) {
        messages << text;
        busSoFar.push_back(site.transcriptText());
    });

    QTest::mouseClick(form.Button14, Qt::LeftButton);

    EXPECT_EQ(messages, QStringList({" ERROR :  RBNK IC-1 not found !!!",
                                     " ERROR :  RBNK IC-2 not found !!!",
                                     " ERROR :  RBNK IC-3 not found !!!"}));
    // Each chip's text comes within its own transaction, before its stop.
    EXPECT_EQ(busSoFar, (std::vector<std::string>{"S AW:3B N", "S AW:3B N P S AW:3C N",
                                                  "S AW:3B N P S AW:3C N P S AW:3D N"}));
    EXPECT_EQ(form.Edit1->text(), " ERROR :  RBNK IC-3 not found !!!");
    EXPECT_EQ(site.transcriptText(), "S AW:3B N P S AW:3C N P S AW:3D N P");
}

TEST_F(RelayBoard, DisableBoxTurnsRedWithItsHintBothWays)
{
    QCheckBox* box = form.CheckBox24;
    // The corner of the box, clear of its indicator and its caption.
    auto background = [box] {
        // Grabbing renders the widget as it would be painted, so this tests the colour seen, not
        // merely the palette set.
        return box->grab().toImage().pixelColor(box->width() - 1, box->height() - 1);
    };
    // The application's palette for this kind of widget, not the box's own, so turning the box red
    // cannot alter the expected colour.
    const QColor buttonFace = QApplication::palette(box).color(QPalette::Button);
    EXPECT_EQ(box->toolTip(), "Disable RBNK board");

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x80);
    EXPECT_EQ(background(), QColor(255, 0, 0));
    EXPECT_EQ(box->toolTip(), "RBNK outputs DISABLED");

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x00);
    EXPECT_EQ(background(), buttonFace);
    // The hint does not return to its first wording: it began as "Disable RBNK board" and now ends
    // in "module".
    EXPECT_EQ(box->toolTip(), "Disable RBNK module");
}

TEST_F(RelayBoard, ACameraButtonHoldsItsCommandFromPressToRelease)
{
    for (const CameraBit& c : cameraBits) {
        SCOPED_TRACE(c.label);
        PressButton* button = form.*c.control;
        ASSERT_EQ(button->text(), QString::fromLatin1(c.caption));

        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(form.Label7->text(), QString::fromLatin1(c.label));
        // The design gives Label7 a width of 5, so it has to grow with its text or the state would
        // be cut off.
        EXPECT_GE(form.Label7->width(), form.Label7->fontMetrics().horizontalAdvance(c.label));
        EXPECT_TRUE(cameraFlags().*c.flag);
        EXPECT_EQ(busLog(form), logged({0, 0, c.bit}));

        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_TRUE(form.Label7->text().isEmpty());
        EXPECT_FALSE(cameraFlags().*c.flag);
        EXPECT_EQ(busLog(form), logged({0, 0, 0}));

        // Nothing is cleared between press and release, so both updates stand here in order and
        // any extra write in between would show.
        EXPECT_EQ(site.transcriptText(), boardWrite({0, 0, c.bit}) + " " + boardWrite({0, 0, 0}));
        site.clearTranscript();
    }
}

TEST_F(RelayBoard, WanderingOffTheButtonAndReleasingThereEndsTheCommandOnce)
{
    PressButton* button = form.SpeedButton1;
    // For a button of 25 by 25 this is (55, 55), well past its lower right corner.
    const QPoint outside(button->width() + 30, button->height() + 30);

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x02);
    QTest::mouseMove(button, outside);
    QTest::mouseMove(button, button->rect().center());
    QTest::mouseMove(button, outside);
    EXPECT_EQ(site.transactions(), 3);  // the press's write only
    EXPECT_TRUE(cameraFlags().up);

    // Sent to the button although the point lies outside it, as Qt does for the widget on which
    // the mouse was pressed.
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(cameraFlags().up);
    EXPECT_TRUE(form.Label7->text().isEmpty());
    EXPECT_EQ(site.latch(ic3), 0x00);
    EXPECT_EQ(site.transactions(), 6);
}

// Every mouse button operates a camera button; the release of the button that
// pressed it ends the command, wherever the pointer is.
TEST_F(RelayBoard, AnyMouseButtonHoldsTheCommandUntilItsOwnRelease)
{
    PressButton* button = form.SpeedButton5;
    const QPoint outside(-20, -20);
    for (Qt::MouseButton mouse : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(button, mouse);
        EXPECT_TRUE(cameraFlags().zoomIn);
        EXPECT_EQ(site.latch(ic3), 0x20);

        // A second mouse button pressed and released during the hold must neither restart the
        // command nor end it.
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_TRUE(cameraFlags().zoomIn);

        QTest::mouseRelease(button, mouse, {}, outside);
        EXPECT_FALSE(cameraFlags().zoomIn);
        EXPECT_TRUE(form.Label7->text().isEmpty());
        EXPECT_EQ(site.latch(ic3), 0x00);
    }
    // Two passes, each with three transactions for the press and three for the release. The left
    // clicks in between add none.
    EXPECT_EQ(site.transactions(), 12);
}

TEST_F(RelayBoard, CameraFlagsAreIndependent)
{
    form.CheckBox23->setChecked(true);
    // Handlers are called directly here, because one mouse cannot hold two camera buttons at once.
    form.zm();
    EXPECT_EQ(busLog(form), logged({0, 0, 65}));
    form.xx();
    // IR light 0x01, U 0x02 and Z- 0x40 together. Ending Z- then takes away 0x40 alone and leaves
    // 0x03.
    EXPECT_EQ(site.latch(ic3), 0x43);
    form.zm1();
    EXPECT_EQ(site.latch(ic3), 0x03);
    // The label is shared by all six commands, so any release empties it, even while U is still
    // on.
    EXPECT_TRUE(form.Label7->text().isEmpty());
    form.xx2();
    EXPECT_EQ(site.latch(ic3), 0x01);

    for (const CameraBit& c : cameraBits)
        (form.*c.press)();
    // The six camera bits, 0x7E, and IR light's 0x01.
    EXPECT_EQ(site.latch(ic3), 0x7F);
    for (const CameraBit& c : cameraBits) {
        (form.*c.release)();
        EXPECT_FALSE(cameraFlags().*c.flag) << c.label;
    }
    EXPECT_EQ(site.latch(ic3), 0x01);
}

// Starting the scan while "U" is held disables the button before the
// operator lets go: the command must end there, not stay on the board.
TEST_F(RelayBoard, AHeldButtonThatIsLockedEndsItsCommand)
{
    PressButton* button = form.SpeedButton1;
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x02);

    form.Button13Click();
    EXPECT_FALSE(button->isEnabled());
    // The command is ended from the event loop, not inside Button13Click(), so the test has to let
    // the loop run before it looks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cameraFlags().up; }));
    EXPECT_TRUE(form.Label7->text().isEmpty());
    EXPECT_EQ(site.latch(ic3), 0x00);

    site.clearTranscript();
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(site.transactions(), 0);

    // The same handler stops the scan, which unlocks the button. The press after it shows that the
    // forced end left the button usable.
    form.Button13Click();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x02);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x00);
}

// "U" held with the mouse, and "Find IC's" or a routing started from the
// keyboard: the camera would move for the whole scan or update.  Its command
// ends first, as at a release; the release of the mouse afterwards writes
// nothing.
TEST_F(RelayBoard, AHeldCommandEndsBeforeTheAddressScanOrACrosspointUpdate)
{
    struct Case {
        const char* name;
        QWidget* control;  // clicked with the space bar
    };
    const Case cases[] = {
        {"Find IC's", form.Button5},
        {"a routing", form.RadioGroup4->item(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressButton* button = form.SpeedButton1;
        QTest::mousePress(button, Qt::LeftButton);
        ASSERT_EQ(site.latch(ic3), 0x02);
        // Drops the press's own write, so that the transcript begins with whatever the key sets
        // off.
        site.clearTranscript();

        QTest::keyClick(c.control, Qt::Key_Space);
        EXPECT_FALSE(button->isHeld());
        EXPECT_FALSE(cameraFlags().up);
        EXPECT_TRUE(form.Label7->text().isEmpty());
        // The trailing " S " requires a further transaction after the all-clear write, which
        // proves that the key really started the handler's work and that the release came first.
        EXPECT_TRUE(site.transcriptText().starts_with(boardWrite({0, 0, 0}) + " S "))
            << "the release, before the handler's own bus work: " << site.transcriptText().substr(0, 200);

        site.clearTranscript();
        // The command is over, but the mouse button still counts as down. Letting go shows that no
        // second release is written and readies the button for the next case.
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(site.transactions(), 0);
    }
}

// Another window taking the focus while "Z-" is held takes the mouse with it:
// the release would never come to the button.
TEST_F(RelayBoard, AHeldButtonThatLosesTheMouseEndsItsCommand)
{
    form.show();
    form.activateWindow();
    // The form must be active first, or showing the other window would take no focus away from it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    PressButton* button = form.SpeedButton6;
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(site.latch(ic3), 0x40);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The release comes from the event loop, once the deactivation is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cameraFlags().zoomOut; }));
    EXPECT_TRUE(form.Label7->text().isEmpty());
    EXPECT_EQ(site.latch(ic3), 0x00);
}
