// The Help menu's three windows: shown and hidden, never duplicated, keeping
// their place, page and scroll position; their controls, texts and pictures.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dialogs/about_box.h"
#include "dialogs/hardware_window.h"
#include "dialogs/help_window.h"
#include "dialogs/notebook.h"
#include "dialogs/picture_frame.h"
#include "dialogs/secondary_windows.h"
#include "placement.h"
#include "site_fixture.h"

namespace {

// Each test gets its windows from createSecondaryWindows() and gives them up in TearDown, so a
// page, position or scroll value set by one test is not carried on purpose into the next. The
// tests reach the windows through global pointers, which are to be read only between those two
// calls.
class SecondaryWindows : public testing::Test {
protected:
    void SetUp() override { createSecondaryWindows(); }
    void TearDown() override { destroySecondaryWindows(); }

    // Pairs a window with its OK button, because the classes name that button differently: OKBtn
    // in the two notebook windows, OKButton in the About box.
    struct Window {
        InfoWindow* window;
        QPushButton* ok;
    };
    // Built afresh from the global pointers at every call, so it must not be called before SetUp()
    // has created the windows.
    std::vector<Window> all() const
    {
        return {{TabbedNotebookDlg1, TabbedNotebookDlg1->OKBtn},
                {TabbedNotebookDlg, TabbedNotebookDlg->OKBtn},
                {AboutBox, AboutBox->OKButton}};
    }
};

template <typename T>
int topLevelCount()
{
    // Hidden windows are top-level widgets too, so a duplicate is counted even if it was never
    // shown. The cast gives null for another class, and the comparison then adds 0 instead of 1.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<T*>(widget) != nullptr;
    return count;
}

void showAndWait(InfoWindow* window)
{
    window->showWindow();
    // A failed ASSERT returns from this helper only. The failure is recorded, but the calling test
    // carries on with its next line.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

QStringList lines(const QPlainTextEdit* memo)
{
    // Empty lines are kept by the split, so an index into the result is the line's number in the
    // memo, counted from 0.
    return memo->toPlainText().split(u'\n');
}

TEST_F(SecondaryWindows, StartHiddenWithTheirCaptionsAndFixedClientSizes)
{
    const struct {
        InfoWindow* window;
        QString caption;
        QSize size;
    } cases[] = {
        {TabbedNotebookDlg1, "OVLY v1.0 Help", {612, 401}},
        {TabbedNotebookDlg, " MOKA  hardware", {541, 424}},
        {AboutBox, "About", {298, 213}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_FALSE(c.window->isVisible());
        EXPECT_EQ(c.window->windowTitle(), c.caption);
        EXPECT_EQ(c.window->size(), c.size);
        // Equal minimum and maximum sizes are what fix the window: neither the operator nor a
        // layout can then resize it.
        EXPECT_EQ(c.window->minimumSize(), c.size);
        EXPECT_EQ(c.window->maximumSize(), c.size);
        const Qt::WindowFlags flags = c.window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

TEST_F(SecondaryWindows, ControlsSitAtTheirPlaces)
{
    // Page contents are placed relative to their notebook page.
    expectPlaces(TabbedNotebookDlg1, {
        {"TabbedNotebook1", {0, 0, 612, 401}},
        {"Memo1", {8, 8, 585, 355}},
        {"Memo2", {8, 8, 585, 355}},
        {"OKBtn", {496, 42, 77, 27}},
    });
    expectPlaces(TabbedNotebookDlg, {
        {"Hardware", {0, 0, 541, 424}},
        {"Image1", {8, 16, 513, 361}},
        {"Image2", {24, 40, 489, 289}},
        {"OKBtn", {440, 370, 77, 27}},
    });
    expectPlaces(AboutBox, {
        {"Panel1", {8, 8, 281, 161}},
        {"ProgramIcon", {28, 32, 33, 33}},
        {"OKButton", {111, 178, 77, 27}},
    });
    EXPECT_EQ(TabbedNotebookDlg1->TabbedNotebook1->tabText(0), "Slovenian");
    EXPECT_EQ(TabbedNotebookDlg1->TabbedNotebook1->tabText(1), "English");
    // Both memos have the same place on their page, so the rectangles above cannot tell them
    // apart. Only the parent shows that Memo1 belongs to the first tab and Memo2 to the second.
    EXPECT_EQ(TabbedNotebookDlg1->TabbedNotebook1->page(0), TabbedNotebookDlg1->Memo1->parentWidget());
    EXPECT_EQ(TabbedNotebookDlg1->TabbedNotebook1->page(1), TabbedNotebookDlg1->Memo2->parentWidget());
    EXPECT_EQ(TabbedNotebookDlg->Hardware->tabText(0), "I2C interface");
    EXPECT_EQ(TabbedNotebookDlg->Hardware->tabText(1), "Conn. XMAT + RBNK to PC");
    EXPECT_EQ(TabbedNotebookDlg->Hardware->page(0), TabbedNotebookDlg->Image1->parentWidget());
    EXPECT_EQ(TabbedNotebookDlg->Hardware->page(1), TabbedNotebookDlg->Image2->parentWidget());
    EXPECT_EQ(TabbedNotebookDlg1->TabbedNotebook1->currentIndex(), 0);
    EXPECT_EQ(TabbedNotebookDlg->Hardware->currentIndex(), 0);
}

// A page's contents sit from the page area's origin, 5 px right of and 26 px
// below the notebook's top left corner, whatever the style draws there.
TEST_F(SecondaryWindows, PageContentsSitFromThePageAreasOrigin)
{
    // The places are relative to the page and the test adds the page area's offset: Image2 at (24,
    // 40) must appear at (29, 66) in its notebook.
    const struct {
        InfoWindow* window;
        Notebook* notebook;
        int page;
        QWidget* content;
        QPoint place;
    } cases[] = {
        {TabbedNotebookDlg1, TabbedNotebookDlg1->TabbedNotebook1, 0, TabbedNotebookDlg1->Memo1, {8, 8}},
        {TabbedNotebookDlg1, TabbedNotebookDlg1->TabbedNotebook1, 1, TabbedNotebookDlg1->Memo2, {8, 8}},
        {TabbedNotebookDlg, TabbedNotebookDlg->Hardware, 0, TabbedNotebookDlg->Image1, {8, 16}},
        {TabbedNotebookDlg, TabbedNotebookDlg->Hardware, 1, TabbedNotebookDlg->Image2, {24, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content->objectName().toStdString());
        // A child counts as visible only when its window and every parent between are shown, so
        // the window is opened and the page chosen before the content is checked.
        showAndWait(c.window);
        c.notebook->setCurrentIndex(c.page);
        QApplication::processEvents();
        EXPECT_TRUE(c.content->isVisible());
        EXPECT_EQ(c.content->mapTo(c.notebook, QPoint(0, 0)), QPoint(5, 26) + c.place);
        // childAt() takes coordinates of the window it is called on, hence the mapping of the
        // content's centre into the window.
        const QPoint centre = c.content->mapTo(c.window, c.content->rect().center());
        QWidget* hit = c.window->childAt(centre);
        // childAt() returns the deepest child, which for a memo can be the viewport inside it, so
        // a descendant of the content counts as a hit too.
        EXPECT_TRUE(hit == c.content || c.content->isAncestorOf(hit)) << "the page takes the mouse";
    }
}

TEST_F(SecondaryWindows, AboutLabelsShowTheirWholeText)
{
    const struct {
        const char* name;
        QString text;
        QPoint place;
        bool bold;
    } cases[] = {
        {"ProductName", "MOKA.EXE  for  ATV", {80, 24}, true},
        {"Version", "v 1.00   for Win95", {80, 40}, true},
        {"Label1", "17. August 1998", {80, 56}, false},
        {"Credit1", "KONTRA", {72, 104}, false},
        {"Credit2", "XMAT & RBNK tools", {56, 120}, false},
        {"Credit3", "Released under the MIT licence", {16, 136}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The search starts at Panel1, so a label found elsewhere in the window does not count,
        // and the places in the table are read against the panel. A missing label ends the test
        // before the null pointer is used.
        auto* label = AboutBox->Panel1->findChild<QLabel*>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->pos(), c.place);
        EXPECT_EQ(label->font().bold(), c.bold);
        // A wrapping label has no single natural size, so it is asked how high its text gets at
        // the width it has. Its width check then holds by itself and the height check decides; for
        // the other labels sizeHint() makes both count.
        const QSize needed = label->wordWrap()
                                 ? QSize(label->width(), label->heightForWidth(label->width()))
                                 : label->sizeHint();
        EXPECT_GE(label->width(), needed.width());
        EXPECT_GE(label->height(), needed.height());
        EXPECT_TRUE(AboutBox->Panel1->rect().contains(label->geometry()));
    }
    EXPECT_TRUE(AboutBox->Credit2->wordWrap());
    EXPECT_EQ(AboutBox->Panel1->frameShape(), QFrame::Box);
    EXPECT_EQ(AboutBox->Panel1->frameShadow(), QFrame::Sunken);
}

TEST_F(SecondaryWindows, OkButtonsAreTheDefaultButtonsOnTopOfTheirWindow)
{
    for (const auto& [window, ok] : all()) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_FALSE(ok->icon().pixmap(16, 16).isNull());
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->parentWidget(), window);
        // In the two notebook windows the button lies within the notebook's rectangle, for example
        // (496, 42) inside 612 x 401. As siblings they compete for that point, and childAt() gives
        // the button only if it is stacked above the notebook.
        EXPECT_EQ(window->childAt(ok->geometry().center()), ok);
    }
}

TEST_F(SecondaryWindows, ShowingAShownWindowOnlyBringsItToTheFront)
{
    showAndWait(TabbedNotebookDlg1);
    showAndWait(TabbedNotebookDlg);
    EXPECT_EQ(QApplication::activeWindow(), TabbedNotebookDlg);

    // The first window is by now behind the second. Showing it again must activate the same
    // object, which the two counts of 1 below confirm, and must leave the other window open.
    showAndWait(TabbedNotebookDlg1);
    EXPECT_EQ(QApplication::activeWindow(), TabbedNotebookDlg1);
    EXPECT_TRUE(TabbedNotebookDlg->isVisible());
    EXPECT_EQ(topLevelCount<TTabbedNotebookDlg1>(), 1);
    EXPECT_EQ(topLevelCount<TTabbedNotebookDlg>(), 1);
    EXPECT_FALSE(TabbedNotebookDlg1->isModal());
}

TEST_F(SecondaryWindows, FirstShowingCentresLaterShowingsReopenWhereHidden)
{
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 640, 455);
    for (const auto& [window, ok] : all()) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        // Shown from the main window's menu.
        mainWindow.show();
        // The main window is made active again in every round, since the window of the round
        // before took the activation and is still open at the end of it.
        mainWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
        window->showWindow();
        const QPoint screenCentre = window->screen()->availableGeometry().center();
        // Halving odd and even sizes rounds differently, so the centres may differ by one pixel.
        // The sum of both distances is limited to 1, which allows that in one direction but not in
        // both at once.
        EXPECT_LE((window->frameGeometry().center() - screenCentre).manhattanLength(), 1);

        // Moved well away from the centre, so that reopening at (40, 30) cannot be mistaken for
        // centring again.
        window->move(40, 30);
        window->close();
        EXPECT_FALSE(window->isVisible());
        window->showWindow();
        EXPECT_EQ(window->pos(), QPoint(40, 30));
    }
}

TEST_F(SecondaryWindows, ClosingKeepsTheWindowWithItsPageAndScrollPosition)
{
    TTabbedNotebookDlg1* help = TabbedNotebookDlg1;
    showAndWait(help);
    help->TabbedNotebook1->setCurrentIndex(1);
    QScrollBar* scroll = help->Memo2->verticalScrollBar();
    // The range must be large enough for its middle to differ from both ends: a maximum of 11
    // gives position 5. Otherwise a memo reset to the top could pass for one that kept its place.
    ASSERT_GT(scroll->maximum(), 10);
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();

    // QPointer becomes null when its object is destroyed, so the assertion after closing ends the
    // test before the plain pointer help could be used on a deleted window.
    QPointer<QWidget> alive(help);
    help->close();
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(help->isVisible());

    help->showWindow();
    EXPECT_EQ(help->TabbedNotebook1->currentIndex(), 1);
    EXPECT_EQ(help->Memo2->verticalScrollBar()->value(), position);

    TabbedNotebookDlg->showWindow();
    TabbedNotebookDlg->Hardware->setCurrentIndex(1);
    // This window is hidden by its OK handler, where the Help window above was hidden by close(),
    // so both ways of hiding must keep the page.
    TabbedNotebookDlg->OKBtnClick();
    TabbedNotebookDlg->showWindow();
    EXPECT_EQ(TabbedNotebookDlg->Hardware->currentIndex(), 1);
}

TEST_F(SecondaryWindows, OkHidesOnlyItsOwnWindow)
{
    for (const auto& [window, ok] : all()) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        // Every round starts by showing all the windows again, as the round before has hidden one.
        // After the click the inner loop expects exactly the window whose button was pressed to be
        // hidden.
        for (const auto& other : all())
            other.window->showWindow();
        QTest::mouseClick(ok, Qt::LeftButton);
        for (const auto& other : all())
            EXPECT_EQ(other.window->isVisible(), other.window != window);
    }
}

TEST_F(SecondaryWindows, AboutOkButtonHoldsTheFocusWhenOpened)
{
    showAndWait(AboutBox);
    EXPECT_EQ(QApplication::focusWidget(), AboutBox->OKButton);
    // Return is sent to the window, not to the button, so the window's own key handling has to
    // lead to the OK action.
    QTest::keyClick(AboutBox, Qt::Key_Return);
    EXPECT_FALSE(AboutBox->isVisible());

    // Opened again, the window gives the focus back to its OK button.
    AboutBox->showWindow();
    // The window's own focusWidget() is asked here, because QApplication::focusWidget() depends on
    // the window being active and this showing is not waited for.
    EXPECT_EQ(AboutBox->focusWidget(), AboutBox->OKButton);
}

TEST_F(SecondaryWindows, GuidesCarryTheirHeadingsInOrderAndTheVersionLines)
{
    const struct {
        QPlainTextEdit* memo;
        QString title;
        QStringList headings;
    } cases[] = {
        {TabbedNotebookDlg1->Memo1,
         "MOKA v1.0   17. Avgust 1998",
         {"1. NAMESTITEV PROGRAMA", "2. UPORABA PROGRAMA", "3. POSEBNOSTI", "4. RAZNO"}},
        {TabbedNotebookDlg1->Memo2,
         "MOKA v1.0   17. August 1998",
         {"1. INSTALING PACKAGE", "2. USAGE", "3. PARTICULARITY", "4. HARDWARE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QStringList text = lines(c.memo);
        // The lines read by fixed index below need this minimum; a shorter text ends the test
        // here.
        ASSERT_GE(text.size(), 4);
        EXPECT_EQ(text[0], c.title);
        // The underline is as long as the title: both titles have 27 characters, so 27 tildes are
        // expected.
        EXPECT_EQ(text[1], QString(c.title.size(), u'~'));
        EXPECT_TRUE(text.mid(2).filter("Win95").size() > 0);
        EXPECT_TRUE(text.mid(2).filter("COM").size() > 0);

        // The position of the last heading found. Each search begins there and must end further
        // on, which proves the order; a missing heading gives -1 and fails the same check.
        // indexOf() compares whole lines, so a heading inside a longer line is not accepted.
        qsizetype at = 0;
        for (const QString& heading : c.headings) {
            const qsizetype found = text.indexOf(heading, at);
            ASSERT_GT(found, at) << heading.toStdString();
            // The points under a heading are indented and begin with a dash.
            EXPECT_TRUE(text[found + 1].startsWith("   - ")) << heading.toStdString();
            at = found;
        }
        // Between the first heading and the closing line, every line is a
        // heading, an indented point or empty.
        const qsizetype first = text.indexOf(c.headings.first());
        for (qsizetype i = first; i < text.size(); ++i) {
            const QString& line = text[i];
            if (line.isEmpty() || line.startsWith(' ') || c.headings.contains(line))
                continue;
            EXPECT_EQ(line, "KONTRA") << "line " << i;
            // Once an unindented line that is no heading appears, only blank text may follow it.
            EXPECT_TRUE(text.mid(i + 1).join("").trimmed().isEmpty()) << "text after the closing line";
        }
    }
}

TEST_F(SecondaryWindows, GuidesAreReadOnlyButScrollAndSelect)
{
    showAndWait(TabbedNotebookDlg1);
    QPlainTextEdit* memo = TabbedNotebookDlg1->Memo1;
    const QString before = memo->toPlainText();
    memo->setFocus();
    // With the cursor at the start, an editable memo would turn these keys into a changed text:
    // "xyz" goes in, Backspace takes the z, and Delete takes the first character of the guide.
    QTest::keyClicks(memo, "xyz");
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Delete);
    EXPECT_EQ(memo->toPlainText(), before);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);

    // In Qt, selecting with the keys is a permission of its own beside editing, so a read-only
    // memo has to keep it. Extending the selection to the end also moves the cursor there, and the
    // view must scroll after it.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(memo->textCursor().hasSelection());
    EXPECT_GT(memo->verticalScrollBar()->value(), 0);
}

TEST_F(SecondaryWindows, PicturesShowAtTheirOwnSizeUnstretched)
{
    // For Image1 the spare width is 513 - 508 = 5, and half of it in whole pixels is 2. Image2 has
    // spare room as well, 3 by 2 pixels, but stays at (0, 0), where centring would move it to (1,
    // 1).
    const struct {
        PictureFrame* frame;
        QRect picture;
    } cases[] = {
        {TabbedNotebookDlg->Image1, {2, 0, 508, 361}},  // centred in 513 x 361
        {TabbedNotebookDlg->Image2, {0, 0, 486, 287}},  // top left of 489 x 289
        {AboutBox->ProgramIcon, {0, 0, 32, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame->objectName().toStdString());
        EXPECT_EQ(c.frame->pictureRect(), c.picture);
    }
    // The main window shows the same icon.
    QSvgRenderer icon(QStringLiteral(":/assets/kontra.svg"));
    // The renderer shows that the resource exists and parses as SVG. The icon takes another path
    // through Qt, by way of its icon engine, so it is checked separately.
    EXPECT_TRUE(icon.isValid());
    EXPECT_FALSE(QIcon(QStringLiteral(":/assets/kontra.svg")).pixmap(32, 32).isNull());
}

// The Help menu of the real main window, with the windows created after it
// as at program start.
class HelpMenu : public WindowOnSite {
protected:
    void SetUp() override
    {
        createSecondaryWindows();
        form.show();
    }
    // Runs before the fixture's members are destroyed, so the secondary windows go while the main
    // window still exists.
    void TearDown() override { destroySecondaryWindows(); }

    // A window left open would keep the event loop running: end it with a
    // failure code rather than hang.
    int runEventLoop()
    {
        // Bound to the form, so a timer still pending when the loop ends early is dropped with the
        // form and cannot end the loop of a later test.
        QTimer::singleShot(10000, &form, [] { QCoreApplication::exit(1); });
        return QApplication::exec();
    }

    void showAll()
    {
        // Opens the windows through the menu actions, so the connections from the menu are tested
        // along with the windows.
        form.Eng1->trigger();
        form.Hard1->trigger();
        form.Hardware1->trigger();
    }
};

TEST_F(HelpMenu, EntriesOpenTheirWindowsDuringAScanWithoutTouchingTheBus)
{
    QTest::mouseClick(form.Button13, Qt::LeftButton);
    ASSERT_TRUE(form.Timer1->isActive());
    // Taken after the scan has started, so only bus traffic caused by opening and closing the
    // windows can make a difference below.
    const auto before = site.counts();

    for (QAction* entry : {form.Eng1, form.Hard1, form.Hardware1})
        EXPECT_TRUE(entry->isEnabled());
    showAll();
    EXPECT_TRUE(TabbedNotebookDlg1->isVisible());
    EXPECT_TRUE(TabbedNotebookDlg->isVisible());
    EXPECT_TRUE(AboutBox->isVisible());
    // The main window stays usable while the others are open. The three are then put away in
    // different ways, by an OK handler or by close(), and none may stop the scan.
    EXPECT_TRUE(form.isEnabled());
    TabbedNotebookDlg1->OKBtnClick();
    TabbedNotebookDlg->close();
    AboutBox->OKButtonClick();

    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(site.counts().controlUpdates, before.controlUpdates);
    EXPECT_EQ(site.counts().statusReads, before.statusReads);
}

TEST_F(HelpMenu, QuitWithAllThreeShownEndsAtOnce)
{
    showAll();
    // The click is queued so that it comes once the loop is running; a request to quit made before
    // exec() would be lost. The result 0 tells a real quit from the time limit, which gives 1.
    QTimer::singleShot(0, form.Button1, [this] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    EXPECT_EQ(runEventLoop(), 0);
}

TEST_F(HelpMenu, ClosingTheMainWindowWithAllThreeShownEndsAtOnce)
{
    showAll();
    // By Qt's own rule a program ends when its last primary window closes, so windows still open
    // could keep the loop going. The main window's closing has to end it all the same.
    QTimer::singleShot(0, &form, [this] { form.close(); });
    EXPECT_EQ(runEventLoop(), 0);
}

}  // namespace
