// Outside text in a message: what could drive a terminal is shown escaped,
// everything else as it is.

#include <gtest/gtest.h>

#include <string>

#include "printable.h"

namespace {

TEST(Printable, EscapesWhatCouldDriveATerminalAndNothingElse)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"/dev/ttyUSB\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c", "/dev/ttyUSB\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        {"csi \xc2\x9b" "2J, nbsp \xc2\xa0", "csi \\xc2\\x9b2J, nbsp \xc2\xa0"},
        {"lone \x9b, cut \xe2\x82", "lone \\x9b, cut \\xe2\\x82"},
        {"overlong ESC \xc0\x9b \xe0\x80\x9b", "overlong ESC \\xc0\\x9b \\xe0\\x80\\x9b"},
        {"surrogate \xed\xa0\x80, beyond U+10FFFF \xf4\x90\x80\x80",
         "surrogate \\xed\\xa0\\x80, beyond U+10FFFF \\xf4\\x90\\x80\\x80"},
        {"back\\slash", "back\\\\slash"},
        // A byte-order mark and the bidirectional controls show nothing, yet
        // can turn the rest of the line around.
        {"COM2\xef\xbb\xbf = sim", "COM2\\xef\\xbb\\xbf = sim"},
        {"tty\xe2\x80\xae" "BSU", "tty\\xe2\\x80\\xae" "BSU"},
        {"\xe2\x81\xa6" "a\xe2\x81\xa9 \xe2\x80\x8f \xd8\x9c", "\\xe2\\x81\\xa6" "a\\xe2\\x81\\xa9 \\xe2\\x80\\x8f \\xd8\\x9c"},
        {"zero width joiner \xe2\x80\x8d, en dash \xe2\x80\x93", "zero width joiner \xe2\x80\x8d, en dash \xe2\x80\x93"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(comports::printable(c.text), c.shown);
    }
}

}  // namespace
