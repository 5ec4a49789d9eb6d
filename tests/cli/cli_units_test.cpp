// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own pieces, in-process: keys and colours as typed, and
// the progress display.
#include "cli/arguments.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "model/TavoModel.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(CliArguments, KeysByIndexOrCapLabel) {
    const struct {
        const char* text;
        int key; // 0: refused
        const char* why;
    } cases[] = {
        {"1", 1, ""},
        {"104", 104, ""},
        {"Esc", 1, ""},
        {"esc", 1, ""},
        {"KP.", 103, ""},
        {"Win", 68, ""},
        {"LWin", 68, ""},
        {"RAlt", 71, ""},
        {"Fn", 72, ""},
        {"0", 0, "not 1..104"},
        {"105", 0, "not 1..104"},
        {"00001", 0, "not 1..104"},
        {"Shift", 0, "labels the keys 55 66"},
        {"Alt", 0, "labels the keys 69 71"},
        {"Hyper", 0, "no key is labelled 'Hyper'"},
        {"", 0, "no key"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto key = cli::parseKey(c.text, why);
        if (c.key == 0) {
            EXPECT_FALSE(key) << c.text;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
        } else {
            EXPECT_EQ(key.value_or(-1), c.key) << c.text << ": " << why;
        }
    }
}

TEST(CliArguments, Colours) {
    EXPECT_EQ(cli::parseColour("ff8000"), (std::array<int, 3>{255, 128, 0}));
    EXPECT_EQ(cli::parseColour("#0A0b0C"), (std::array<int, 3>{10, 11, 12}));
    for (const char* bad : {"", "fff", "ff80000", "gg0000", "#", "ff 000", "-10000"})
        EXPECT_FALSE(cli::parseColour(bad)) << bad;
}

// Control characters cannot reach the terminal as they are: no escape
// sequence, carriage return or line break from a file or the keyboard.
TEST(CliTerminalText, ControlCharactersAreWrittenOut) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Ctrl | C", "Ctrl | C"},
        {"\xe4\xb8\xad \xc3\xa9 \xf0\x9f\x98\x80 \\", "\xe4\xb8\xad \xc3\xa9 \xf0\x9f\x98\x80 \\"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"a\tb\r\nc", "a\\x09b\\x0d\\x0ac"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        // C1 controls, which some terminals also obey (CSI, NEL).
        {"\xc2\x9b"
         "31m\xc2\x85",
         "\\u009b31m\\u0085"},
        {"\xc2\xa0", "\xc2\xa0"},
        // Bytes that are not UTF-8: a lone continuation, a cut sequence,
        // an overlong '<' and a surrogate.
        {"\x80x\xe4\xb8", "\\x80x\\xe4\\xb8"},
        {"\xc0\xbc", "\\xc0\\xbc"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::shown(c.in), c.out) << c.in;
    EXPECT_EQ(cli::shown(std::wstring(L"V1\x1b[2J\u4e2d")), "V1\\x1b[2J\xe4\xb8\xad");
}

// What the display wrote, read back from the other end of a terminal whose
// own end is closed: every byte is there, then the read ends.
std::string Drained(int master) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(CliProgress, ABarOnATerminalPlainLinesElsewhere) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::FILE* terminal = ::fdopen(slave, "w");
    ASSERT_NE(terminal, nullptr);
    {
        cli::Progress bar(terminal, "Writing keys", 208, 0);
        for (unsigned slot : {0u, 103u, 207u})
            platform::postMessage(bar.window(), platform::UM_DEVICE_PROGRESS, slot, 0);
        bar.finish(true);
    }
    std::fclose(terminal);
    const std::string drawn = Drained(master);
    EXPECT_NE(
        drawn.find("\rWriting keys [" + std::string(20, '#') + std::string(20, '.') + "]  50%"),
        std::string::npos)
        << drawn;
    EXPECT_NE(drawn.find("\rWriting keys [" + std::string(40, '#') + "] 100%"), std::string::npos);
    ::close(master);

    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = ::open_memstream(&text, &size);
    {
        cli::Progress lines(file, "Downloading firmware", 150, 1);
        for (unsigned step = 1; step <= 150; ++step)
            platform::postMessage(lines.window(), platform::UM_DEVICE_PROGRESS, step, 0);
        // A failed transfer leaves the lines where they stopped.
        cli::Progress broken(file, "Reading keys", 208, 0);
        platform::postMessage(broken.window(), platform::UM_DEVICE_PROGRESS, 50, 0);
        broken.finish(false);
    }
    std::fclose(file);
    std::string expected;
    for (int tens = 0; tens <= 100; tens += 10)
        expected += "Downloading firmware " + std::to_string(tens) + "%\n";
    expected += "Reading keys 20%\n";
    EXPECT_EQ(std::string(text, size), expected);
    std::free(text);
}

} // namespace
