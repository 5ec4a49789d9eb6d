// SPDX-License-Identifier: GPL-3.0-or-later
// The press counts window inside the running program: the main window's
// counter read ends with its "OK!" and then opens the window, which lists the
// keys at both ends of the ranking, paints each key by its count and saves
// the counts as CSV through the save dialog, refusing a target that is not a
// regular file.
#include "tests/support/gui/key_editor_support.h"

#include "heatmap/HeatMapPicture.h"
#include "heatmap/HeatMapWindow.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "model/heatmap/HeatRamp.h"
#include "shell/ProgressWorker.h"
#include "tests/support/temp_dir.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using namespace key_editor_test;
using layout::mainwin::kReadCountersButton;
using Row = std::pair<QString, QString>;

// Operations run without their pauses.
struct NoPauses {
    NoPauses() {
        shell::setProgressSleep([](int) {});
    }
    ~NoPauses() { shell::setProgressSleep(nullptr); }
};

// Every key pressed 3 times but the numeric keypad (88..104, never), and ten
// keys well above: two ties, one of them at the tenth place.
std::array<std::uint32_t, 104> typingCounters() {
    std::array<std::uint32_t, 104> counters{};
    for (int k = 1; k <= 104; ++k)
        counters[static_cast<std::size_t>(k - 1)] = k >= 88 ? 0 : 3;
    const std::pair<int, std::uint32_t> busy[] = {
        {70, 5000}, {31, 900}, {27, 900}, {43, 700}, {44, 650}, {45, 600},
        {46, 550},  {29, 500}, {30, 450}, {55, 400}, {54, 400},
    };
    for (const auto& [key, count] : busy)
        counters[static_cast<std::size_t>(key - 1)] = count;
    return counters;
}

const std::vector<Row> kMostUsed = {
    {"Space", "5000"}, {"BackSpace", "900"}, {"E", "900"}, {"A", "700"}, {"S", "650"},
    {"D", "600"},      {"F", "550"},         {"Q", "500"}, {"W", "450"}, {"Enter", "400"},
};
const std::vector<Row> kLeastUsed = {
    {"NumLock", "0"}, {"KP/", "0"}, {"KP*", "0"}, {"KP-", "0"}, {"KP7", "0"},
    {"KP8", "0"},     {"KP9", "0"}, {"KP+", "0"}, {"KP4", "0"}, {"KP5", "0"},
};

std::vector<shell::HeatMapWindow*> shownWindows(QWidget& main) {
    std::vector<shell::HeatMapWindow*> shown;
    for (auto* w : main.findChildren<shell::HeatMapWindow*>())
        if (w->isVisible())
            shown.push_back(w);
    return shown;
}

std::vector<Row> rows(const QTreeWidget& list) {
    std::vector<Row> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out.emplace_back(list.topLevelItem(i)->text(0), list.topLevelItem(i)->text(1));
    return out;
}

// Relative luminance of the picture's colour inside a key, away from its
// border and its name.
double keyLuminance(shell::HeatMapPicture& picture, const QImage& image, int key) {
    const QRect r = picture.keyRect(key);
    const QColor c = image.pixelColor(r.left() + 2, r.top() + 2);
    const auto linear = [](double s) {
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

std::wstring wide(const std::string& path) {
    return std::filesystem::path(path).wstring();
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PressCountsWindow, OpensAfterTheCounterReadsOKWithBothEndsOfTheRanking) {
    NoPauses noPauses;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        run.keyboard->setCounters(typingCounters());
        bool openDuringOK = true;
        run.prompts.whileShown = [&](const shell::MessageRequest&) {
            openDuringOK = !shownWindows(main).empty();
        };
        clickCommand(main, kReadCountersButton);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].text, L"OK!");
        EXPECT_FALSE(openDuringOK) << "the window opens after the OK, not before";
        const auto shown = shownWindows(main);
        ASSERT_EQ(shown.size(), 1u);
        shell::HeatMapWindow& window = *shown[0];
        EXPECT_EQ(rows(*window.mostUsed()), kMostUsed);
        EXPECT_EQ(rows(*window.leastUsed()), kLeastUsed);

        // Busier keys are lighter; the busiest is at the ramp's hot end and a
        // key never pressed at its cold end.
        shell::HeatMapPicture& picture = *window.picture();
        const QImage image = picture.grab().toImage();
        const auto colourOf = [&](int key) {
            const QRect r = picture.keyRect(key);
            return image.pixelColor(r.left() + 2, r.top() + 2);
        };
        const auto rgb = [](heatmap::Rgb c) { return QColor(c.r, c.g, c.b); };
        EXPECT_EQ(colourOf(70), rgb(heatmap::rampColour(1.0)));
        EXPECT_EQ(colourOf(100), rgb(heatmap::rampColour(0.0)));
        EXPECT_GT(keyLuminance(picture, image, 70), keyLuminance(picture, image, 31));
        EXPECT_GT(keyLuminance(picture, image, 31), keyLuminance(picture, image, 1));
        EXPECT_GT(keyLuminance(picture, image, 1), keyLuminance(picture, image, 100));
        EXPECT_EQ(colourOf(31), colourOf(27)) << "equal counts, equal colours";
        // The picture's keys lie where the keyboard has them: Esc left of F1,
        // Space below E.
        EXPECT_LT(picture.keyRect(1).right(), picture.keyRect(2).left());
        EXPECT_GT(picture.keyRect(70).top(), picture.keyRect(31).bottom());

        // A second read shows its own counts, in one window.
        run.keyboard->setCounter(88, 7000);
        clickCommand(main, kReadCountersButton);
        QTest::qWait(10);
        const auto again = shownWindows(main);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(rows(*again[0]->mostUsed()).front(), Row("NumLock", "7000"));
    });
}

TEST(PressCountsWindow, AFailedCounterReadOpensNoWindow) {
    NoPauses noPauses;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        run.keyboard->setFaults({.silent = true});
        clickCommand(main, kReadCountersButton);
        ASSERT_FALSE(run.prompts.messages.empty());
        for (const auto& m : run.prompts.messages)
            EXPECT_NE(m.text, L"OK!");
        EXPECT_TRUE(shownWindows(main).empty());
    });
}

// The window of a counter read with the typing counters, for drive.
void withWindow(ProgramRun& run, const std::function<void(shell::HeatMapWindow&)>& drive) {
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        run.keyboard->setCounters(typingCounters());
        clickCommand(main, kReadCountersButton);
        const auto shown = shownWindows(main);
        ASSERT_EQ(shown.size(), 1u);
        run.prompts.messages.clear();
        drive(*shown[0]);
    });
}

TEST(PressCountsWindow, SavesEveryKeysCountAsCsvThroughTheSaveDialog) {
    NoPauses noPauses;
    testing_support::TempDir dir;
    const std::string path = dir.file("counts.csv");
    std::ofstream(path) << "an older file";
    ProgramRun run;
    run.prompts.fileAnswers.push_back(wide(path));
    withWindow(run, [&](shell::HeatMapWindow& window) {
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        ASSERT_EQ(run.prompts.files.size(), 1u);
        EXPECT_TRUE(run.prompts.files[0].save);
        EXPECT_EQ(run.prompts.files[0].defaultExtension, L"csv");
        EXPECT_TRUE(run.prompts.messages.empty());
    });
    const std::string csv = contentOf(path);
    EXPECT_EQ(csv.rfind("key,name,count\r\n1,Esc,3\r\n2,F1,3\r\n", 0), 0u) << csv;
    for (const char* line : {"\r\n27,BackSpace,900\r\n", "\r\n41,\\,3\r\n", "\r\n70,Space,5000\r\n",
                             "\r\n55,Shift,400\r\n", "\r\n66,Shift,3\r\n"})
        EXPECT_NE(csv.find(line), std::string::npos) << line;
    EXPECT_EQ(csv.size() - csv.rfind("\r\n104,KPEnter,0\r\n"), 17u) << "key 104 ends the file";
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 105);
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(PressCountsWindow, ASaveToAPipeOrAFolderIsRefusedWithAMessageAndWritesNothing) {
    NoPauses noPauses;
    testing_support::TempDir dir;
    const std::string fifo = dir.file("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.csv");
    std::filesystem::create_directory(folder);
    ProgramRun run;
    withWindow(run, [&](shell::HeatMapWindow& window) {
        for (const std::string& path : {fifo, folder}) {
            SCOPED_TRACE(path);
            run.prompts.messages.clear();
            run.prompts.fileAnswers.push_back(wide(path));
            QTest::mouseClick(window.saveButton(), Qt::LeftButton);
            ASSERT_EQ(run.prompts.messages.size(), 1u);
            const std::wstring& text = run.prompts.messages[0].text;
            EXPECT_EQ(text.rfind(L"The press counts could not be saved.\n" + wide(path) + L": ", 0),
                      0u);
            EXPECT_EQ(run.prompts.messages[0].icon, shell::Icon::Error);
        }
        EXPECT_TRUE(window.isVisible()) << "the counts stay on screen";
    });
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(dir.entries(), 2u);
}

// The save dialog gives names back as text, with U+FFFD for bytes that are
// not UTF-8: such a name is refused with a message and no file is written,
// neither the one meant nor one under the name given back.
TEST(PressCountsWindow, ANameTheSaveDialogChangedIsRefusedAndWritesNothing) {
    NoPauses noPauses;
    testing_support::TempDir dir;
    const std::string mine = dir.file("counts\xff.csv");
    std::ofstream(mine) << "kept";
    ProgramRun run;
    withWindow(run, [&](shell::HeatMapWindow& window) {
        run.prompts.fileAnswers.push_back(
            QString::fromStdString(dir.file("counts\xef\xbf\xbd.csv")).toStdWString());
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(
            run.prompts.messages[0].text.rfind(L"This name cannot be used from the file dialog", 0),
            0u);
    });
    EXPECT_EQ(contentOf(mine), "kept");
    EXPECT_EQ(dir.entries(), 1u);
}

// Counts of 2^31 and more are counts: painted on the ramp, listed, hovered
// and saved with their number, never taken for keys not read; with every
// counter at the highest count the whole map is at the ramp's hot end right
// after the "OK!".
TEST(PressCountsWindow, CountsOf2To31AndMoreAreShownListedAndSaved) {
    struct Case {
        const char* name;
        std::array<std::uint32_t, 104> counters;
        std::vector<Row> mostFirst;
        std::vector<Row> leastFirst;
        std::vector<std::string> csvLines;
    };
    std::array<std::uint32_t, 104> mixed{};
    mixed.fill(4294967295u);
    mixed[69] = 2147483648u; // Space
    mixed[0] = 0;            // Esc
    std::array<std::uint32_t, 104> highest{};
    highest.fill(4294967295u);
    const Case cases[] = {
        {"2^32 - 1, 2^31 and 0",
         mixed,
         {{"F1", "4294967295"}, {"F2", "4294967295"}},
         {{"Esc", "0"}, {"Space", "2147483648"}, {"F1", "4294967295"}},
         {"\r\n1,Esc,0\r\n", "\r\n2,F1,4294967295\r\n", "\r\n70,Space,2147483648\r\n"}},
        {"every counter at 2^32 - 1",
         highest,
         {{"Esc", "4294967295"}, {"F1", "4294967295"}},
         {{"Esc", "4294967295"}, {"F1", "4294967295"}},
         {"\r\n1,Esc,4294967295\r\n", "\r\n70,Space,4294967295\r\n",
          "\r\n104,KPEnter,4294967295\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoPauses noPauses;
        testing_support::TempDir dir;
        const std::string path = dir.file("counts.csv");
        ProgramRun run;
        run.prompts.fileAnswers.push_back(wide(path));
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            run.keyboard->setCounters(c.counters);
            clickCommand(main, kReadCountersButton);
            ASSERT_EQ(run.prompts.messages.size(), 1u);
            EXPECT_EQ(run.prompts.messages[0].text, L"OK!");
            const auto shown = shownWindows(main);
            ASSERT_EQ(shown.size(), 1u);
            shell::HeatMapWindow& window = *shown[0];
            const auto most = rows(*window.mostUsed());
            const auto least = rows(*window.leastUsed());
            ASSERT_EQ(most.size(), shell::HeatMapWindow::kListed);
            ASSERT_EQ(least.size(), shell::HeatMapWindow::kListed);
            EXPECT_TRUE(std::equal(c.mostFirst.begin(), c.mostFirst.end(), most.begin()));
            EXPECT_TRUE(std::equal(c.leastFirst.begin(), c.leastFirst.end(), least.begin()));

            // Every key on the ramp: none grey, the highest at the hot end.
            shell::HeatMapPicture& picture = *window.picture();
            const QImage image = picture.grab().toImage();
            const QColor grey(heatmap::kNotReadColour.r, heatmap::kNotReadColour.g,
                              heatmap::kNotReadColour.b);
            const QColor hot(heatmap::rampColour(1.0).r, heatmap::rampColour(1.0).g,
                             heatmap::rampColour(1.0).b);
            for (int key = 1; key <= 104; ++key) {
                const QRect r = picture.keyRect(key);
                if (r.isEmpty())
                    continue;
                const QColor colour = image.pixelColor(r.left() + 2, r.top() + 2);
                EXPECT_NE(colour, grey) << "key " << key;
                if (c.counters[static_cast<std::size_t>(key - 1)] == 4294967295u) {
                    EXPECT_EQ(colour, hot) << "key " << key;
                }
                const QString hover = picture.hoverText(picture.keyRect(key).center());
                EXPECT_FALSE(hover.contains(QStringLiteral("not read"))) << "key " << key;
                EXPECT_TRUE(
                    hover.endsWith(QString::number(c.counters[static_cast<std::size_t>(key - 1)])))
                    << hover.toStdString();
            }
            run.prompts.messages.clear();
            QTest::mouseClick(window.saveButton(), Qt::LeftButton);
            EXPECT_TRUE(run.prompts.messages.empty());
        });
        const std::string csv = contentOf(path);
        for (const std::string& line : c.csvLines)
            EXPECT_NE(csv.find(line), std::string::npos) << line << " in\n" << csv;
        EXPECT_EQ(csv.find(",\r\n"), std::string::npos) << "no count left empty";
    }
}

// The language button of the main window switches the open counts window
// too: its title, list headings, key names, button and the hover text of
// keys not read.
TEST(PressCountsWindow, FollowsTheLanguageButtonWhileOpen) {
    NoPauses noPauses;
    ProgramRun run;
    run([&](MainDlg& mainWindow) {
        // English through the button, so that its next click is Korean.
        for (int i = 0; i < 2 && g_model.language != "en-US"; ++i)
            clickCommand(mainWindow, layout::mainwin::kLanguageButton);
        ASSERT_EQ(g_model.language, "en-US");
        run.keyboard->setCounters(typingCounters());
        clickCommand(mainWindow, kReadCountersButton);
        const auto shown = shownWindows(mainWindow);
        ASSERT_EQ(shown.size(), 1u);
        shell::HeatMapWindow& window = *shown[0];
        const auto texts = [&] {
            return std::vector<QString>{window.windowTitle(), window.saveButton()->text(),
                                        window.mostUsed()->headerItem()->text(0),
                                        window.leastUsed()->headerItem()->text(1)};
        };
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("Press counts")));
        EXPECT_EQ(window.saveButton()->text(), QStringLiteral("Save as CSV"));
        const auto english = texts();

        clickCommand(mainWindow, layout::mainwin::kLanguageButton);
        ASSERT_EQ(g_model.language, "zh-CN");
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("누름 횟수")));
        EXPECT_EQ(window.saveButton()->text(), QStringLiteral("CSV로 저장"));
        EXPECT_EQ(window.mostUsed()->headerItem()->text(0), QStringLiteral("키"));
        EXPECT_EQ(window.leastUsed()->headerItem()->text(1), QStringLiteral("횟수"));
        EXPECT_GE(window.findChildren<QLabel*>().size(), 2);
        for (const QLabel* label : window.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("used")))
                << label->text().toStdString();
        // The key names follow as well, where the two languages name a key
        // differently: the lists show the names the picture shows.
        const QString firstMost = window.mostUsed()->topLevelItem(0)->text(0);
        EXPECT_TRUE(window.picture()
                        ->hoverText(window.picture()->keyRect(70).center())
                        .startsWith(firstMost));

        clickCommand(mainWindow, layout::mainwin::kLanguageButton);
        ASSERT_EQ(g_model.language, "en-US");
        EXPECT_EQ(texts(), english);
    });
}

} // namespace
