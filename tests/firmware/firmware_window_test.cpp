// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update window against the in-process simulated keyboard, with
// real mouse events and file prompts answered by script: the version read,
// the name checks of both models, the download with its bar and result
// messages, a bad image named by its line, a file gone before the download,
// and the one-operation rule while a download runs (no second download, no
// other operation, no closing, and leaving the program waits for it).
#include "platform/codepage.h"
#include "tests/support/gui/gui_support.h"
#include "tests/support/sim_memory.h"

#include "firmware/TavoDialogFirmwareUpdate.h"
#include "layout/ElementIds.h"
#include "mainwindow/TavoDlg.h"
#include "model/TavoModel.h"
#include "model/backup/KeyboardBackup.h"
#include "model/firmware/FirmwareKeep.h"
#include "shell/ProgressWorker.h"
#include "shell/ScriptedPrompts.h"
#include "shell/TavoApp.h"
#include "shell/TavoDialogProgress.h"
#include "sim/inprocess.h"
#include "tests/support/hex_image.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using shell::CTavoApp;
using shell::CTavoDialogFirmwareUpdate;
using namespace shell_test;
using namespace layout::firmwarewin;
using namespace std::chrono_literals;

const QColor kBackground(60, 60, 60);
const QColor kSelected(0, 0, 220);

const wchar_t* kDownloadedEn = L"The Firmware is downloaded successfully.\r\nPlease keep the USB "
                               L"plug in until Update complete.\r\nKeyboard will be restarted.";
const wchar_t* kDownloadedZh = L"펌웨어가 다운로드가 시작됩니다 모든 작업이 완료될 때까지 USB "
                               L"연결을 끊지 마세요 키보드가 다시 시작됩니다.";
const wchar_t* kVantaMismatch = L"The firmware does not match,please select 731RV(XRGB)WP";
const wchar_t* kCorvMismatch = L"The firmware does not match,please select 731RV(XLED)WP";
const wchar_t* kNotMatch = L"The firmware does not match";

using testing_support::hexImage;

// Waits, handling events, until ready says so; false at the deadline.
bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QTest::qWait(5);
    }
    return true;
}

QPoint centreOf(const CTavoDialogFirmwareUpdate& dialog, int id) {
    for (const auto& e : dialog.elements())
        if (e.id == id && !e.isLabel)
            return {(e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2};
    ADD_FAILURE() << "no button " << id;
    return {};
}

void click(CTavoDialogFirmwareUpdate& dialog, int id) {
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, centreOf(dialog, id));
}

struct Firmware : ::testing::Test {
    shell::ScriptedPrompts prompts;
    std::unique_ptr<sim::SimKeyboard> keyboard;
    std::unique_ptr<sim::InProcessKeyboard> attached;
    QTemporaryDir dir;

    void TearDown() override {
        // A test that failed half-way may leave a download running.
        shell::waitForDeviceOperations();
        g_model.device.__closeDev();
        attached.reset();
    }

    // A new keyboard of the model, opened when asked. latencyUs 1000 is a
    // real USB link: a line a millisecond.
    void freshKeyboard(sim::Model model, bool open, int latencyUs = 0) {
        g_model.device.__closeDev();
        attached.reset();
        keyboard = std::make_unique<sim::SimKeyboard>(model);
        keyboard->setTiming({.latencyUs = latencyUs, .restartMs = 50});
        attached = std::make_unique<sim::InProcessKeyboard>(*keyboard);
        if (open) {
            ASSERT_TRUE(g_model.device.__createDev());
        }
    }

    // Start-up with the fake skins for a keyboard of the model; body runs in
    // place of the main window, with English texts and the keyboard open.
    void withApp(sim::Model model, const std::function<void(CTavoApp&)>& body, int latencyUs = 0) {
        freshKeyboard(model, false, latencyUs);
        runInPlaceOfMainWindow(prompts, body);
    }

    std::wstring file(const std::string& name, const std::string& contents) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << contents;
        return std::filesystem::path(path).wstring();
    }

    // The dialog shown (not modal: the test drives it).
    static std::unique_ptr<CTavoDialogFirmwareUpdate> shownDialog(CTavoApp& app) {
        auto dialog = std::make_unique<CTavoDialogFirmwareUpdate>(app);
        dialog->show();
        return dialog;
    }

    // Chooses the file with its button.
    void choose(CTavoDialogFirmwareUpdate& dialog, const std::wstring& path) {
        prompts.fileAnswers.push_back(path);
        click(dialog, kChooseFileButton);
    }

    // Clicks Update and waits for the download's result message.
    bool update(CTavoDialogFirmwareUpdate& dialog) {
        const std::size_t before = prompts.messages.size();
        click(dialog, kUpdateButton);
        return waitUntil([&] { return prompts.messages.size() > before && !dialog.downloading(); });
    }

    // The backup the last download took: the newest in the data folder.
    static std::filesystem::path newestBackup() {
        std::filesystem::path newest;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(backup::BackupFolder(), ec))
            if (newest.empty() ||
                e.last_write_time(ec) > std::filesystem::last_write_time(newest, ec))
                newest = e.path();
        return newest;
    }

    static std::size_t backupCount() {
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(backup::BackupFolder(), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            ++n;
        return n;
    }

    // A download's message followed by what the window says of the backup it
    // took (the keyboard kept its configuration, unless told otherwise).
    static std::wstring withBackup(const std::wstring& text, const char* language = "en-US",
                                   firmware::Kept kept = firmware::Kept::Unchanged) {
        firmware::KeepingEnd end;
        end.kept = kept;
        end.backup = newestBackup();
        return text + L"\n\n" + firmware::keepingText(end, language);
    }

    // Reports a backup read takes, and the version read after it: faults
    // counted from the download's first line start after them.
    std::uint64_t backupReadReports() {
        const std::uint64_t before = keyboard->reportsTaken();
        CTavoModel::DeviceRead read;
        EXPECT_TRUE(backup::ReadKeyboard(g_model, nullptr, read));
        return keyboard->reportsTaken() - before + 1;
    }

    std::wstring lastMessage() const {
        return prompts.messages.empty() ? L"" : prompts.messages.back().text;
    }

    // The keyboard has taken the whole image: the library hands the lines to
    // the link, which may still hold some of them ahead of the keyboard.
    bool taken(std::uint64_t lines) {
        return waitUntil([&] { return keyboard->firmware().lines == lines; });
    }

    // After a download the keyboard restarts as a new device; the window's
    // next operation opens it again by itself.
    void waitForRestart(int departures) {
        ASSERT_TRUE(waitUntil([&] { return attached->departures() == departures; }));
        ASSERT_TRUE(attached->waitAttached(true, 10000));
    }
};

// --- Version ---------------------------------------------------------------

TEST_F(Firmware, TheVersionIsReadIntoItsBoxAndAFailureKeepsTheOldText) {
    struct Case {
        sim::Model model;
        const char* language;
        const wchar_t* failure;
    };
    const Case cases[] = {
        {sim::Model::Vanta, "en-US", L"Failed on reading keyboard version infomation"},
        {sim::Model::Corv, "zh-CN", L"키보드 버전 읽기 실패"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        prompts.messages.clear();
        withApp(c.model, [&](CTavoApp& app) {
            g_model.language = c.language;
            auto dialog = shownDialog(app);
            EXPECT_EQ(dialog->size(), QSize(375, 256));
            EXPECT_EQ(dialog->elements().size(), 107u);
            EXPECT_EQ(g_model.progressWindow, dialog->hwnd());
            EXPECT_EQ(dialog->versionEdit()->geometry(), QRect(44, 78, 162, 18));
            EXPECT_EQ(dialog->pathEdit()->geometry(), QRect(112, 116, 143, 19));
            EXPECT_TRUE(dialog->versionEdit()->isReadOnly());

            click(*dialog, kReadVersionButton);
            const QString version = QString::fromStdString(keyboard->version());
            EXPECT_FALSE(version.isEmpty());
            EXPECT_EQ(dialog->versionEdit()->text(), version);
            EXPECT_TRUE(prompts.messages.empty());

            keyboard->setFaults({.silent = true});
            click(*dialog, kReadVersionButton);
            EXPECT_EQ(lastMessage(), c.failure);
            EXPECT_EQ(dialog->versionEdit()->text(), version);
            EXPECT_FALSE(g_model.deviceOperationRunning());
        });
    }
}

// The file's name and the keyboard's version text are shown as the command
// line shows them: a line break or an escape sequence written out, on one
// line, in their boxes.
TEST_F(Firmware, TheFileNameAndTheVersionAreShownWithTheirControlCharactersWrittenOut) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        g_model.language = "en-US";
        ASSERT_TRUE(keyboard->setVersion("V1\x1b[2J\n2"));
        auto dialog = shownDialog(app);
        click(*dialog, kReadVersionButton);
        EXPECT_EQ(dialog->versionEdit()->text(), QStringLiteral("V1\\x1b[2J\\x0a2"));

        const std::wstring path = file("731RV(XRGB)WP_1.0\nnew.bin", hexImage(40));
        choose(*dialog, path);
        EXPECT_TRUE(prompts.messages.empty());
        const QString shown = dialog->pathEdit()->text();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/731RV(XRGB)WP_1.0\\x0anew.bin")))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    });
}

// --- Choosing and the two name checks -------------------------------------

TEST_F(Firmware, FileNamesAreCheckedByTheModelWhenChosenAndBeforeTheDownload) {
    struct Case {
        sim::Model model;
        const char* name;        // nullptr: no file chosen
        const wchar_t* onChoose; // the message when chosen, nullptr for none
        const wchar_t* onUpdate; // the message Update gives
        bool downloads;
    };
    const Case cases[] = {
        // The choosing-time prefix of the Vanta does not demand the underscore.
        {sim::Model::Vanta, "731RV(XRGB)WP1.0.bin", nullptr, kNotMatch, false},
        {sim::Model::Vanta, "731RV(XRGB)WP_1.0.bin", nullptr, kDownloadedEn, true},
        {sim::Model::Vanta, "731RV(XLED)WP_1.0.bin", kVantaMismatch, kNotMatch, false},
        {sim::Model::Vanta, "731rv(xrgb)wp_1.0.bin", kVantaMismatch, kNotMatch, false},
        {sim::Model::Corv, "731RV(XLED)WP_2.bin", nullptr, kDownloadedEn, true},
        // The prefix must stand at the start of the name.
        {sim::Model::Corv, "new_731RV(XLED)WP_.bin", kCorvMismatch, kNotMatch, false},
        {sim::Model::Corv, "731RV(XLED)WP2.bin", kCorvMismatch, kNotMatch, false},
        {sim::Model::Corv, "731RV(XRGB)WP_2.bin", kCorvMismatch, kNotMatch, false},
        {sim::Model::Vanta, nullptr, nullptr, kNotMatch, false},
        {sim::Model::Corv, nullptr, nullptr, kNotMatch, false},
    };
    const std::string image = hexImage(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no file");
        prompts.messages.clear();
        prompts.files.clear();
        withApp(c.model, [&](CTavoApp& app) {
            const std::wstring caption = c.model == sim::Model::Corv ? L"Corv" : L"Vanta";
            auto dialog = shownDialog(app);
            std::wstring path;
            if (c.name) {
                path = file(c.name, image);
                choose(*dialog, path);
                if (c.onChoose) {
                    ASSERT_EQ(prompts.messages.size(), 1u);
                    EXPECT_EQ(prompts.messages[0].text, c.onChoose);
                    EXPECT_EQ(prompts.messages[0].caption, caption);
                    EXPECT_EQ(prompts.messages[0].icon, shell::Icon::Warning);
                    EXPECT_TRUE(dialog->pathEdit()->text().isEmpty());
                } else {
                    EXPECT_TRUE(prompts.messages.empty());
                    EXPECT_EQ(dialog->pathEdit()->text(), QString::fromStdWString(path));
                }
                ASSERT_EQ(prompts.files.size(), 1u);
                EXPECT_EQ(prompts.files[0].filter, L"bin(*.bin)|*.bin||");
                EXPECT_EQ(prompts.files[0].defaultExtension, L"bin");
                EXPECT_FALSE(prompts.files[0].save);
            }
            prompts.messages.clear();
            const std::uint64_t reports = keyboard->reportsTaken();
            click(*dialog, kUpdateButton);
            if (c.downloads) {
                ASSERT_TRUE(waitUntil([&] { return !prompts.messages.empty(); }));
                EXPECT_EQ(g_model.firmwarePath, path);
                EXPECT_TRUE(taken(40));
                EXPECT_TRUE(keyboard->firmware().complete);
            } else {
                EXPECT_FALSE(dialog->downloading());
                EXPECT_EQ(keyboard->reportsTaken(), reports);
            }
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.downloads ? withBackup(c.onUpdate) : c.onUpdate);
            if (!c.downloads) {
                EXPECT_EQ(prompts.messages[0].caption, caption);
            }
        });
    }
}

// The file dialog gives names back as text, with U+FFFD for bytes that are
// not UTF-8: such a name is refused when chosen, with a message that names
// the command line, and Update sends nothing.
TEST_F(Firmware, AnImageNameTheFileDialogChangedIsRefusedWhenChosen) {
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/731RV(XRGB)WP_\xff.bin", std::ios::binary) << hexImage(40);
    const std::string given = folder + "/731RV(XRGB)WP_\xef\xbf\xbd.bin";
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        choose(*dialog, QString::fromStdString(given).toStdWString());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(
            prompts.messages[0].text.rfind(L"This name cannot be used from the file dialog", 0),
            0u);
        EXPECT_NE(prompts.messages[0].text.find(L"command line"), std::wstring::npos);
        EXPECT_TRUE(dialog->pathEdit()->text().isEmpty());
        prompts.messages.clear();
        const std::uint64_t reports = keyboard->reportsTaken();
        click(*dialog, kUpdateButton);
        EXPECT_FALSE(dialog->downloading());
        EXPECT_EQ(keyboard->reportsTaken(), reports);
        EXPECT_EQ(lastMessage(), kNotMatch);
    });
}

// --- The download ------------------------------------------------------------

TEST_F(Firmware, ADownloadEndsWithItsMessageAndTheKeyboardRestarts) {
    struct Case {
        sim::Model model;
        const char* language;
        const wchar_t* text;
        const char* name;
    };
    const Case cases[] = {
        {sim::Model::Vanta, "en-US", kDownloadedEn, "731RV(XRGB)WP_3.1.bin"},
        {sim::Model::Corv, "zh-CN", kDownloadedZh, "731RV(XLED)WP_3.1.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        withApp(c.model, [&](CTavoApp& app) {
            g_model.language = c.language;
            keyboard->setNextVersion("NEW 3.1");
            auto dialog = shownDialog(app);
            choose(*dialog, file(c.name, hexImage(300)));
            ASSERT_TRUE(update(*dialog));
            EXPECT_EQ(lastMessage(), withBackup(c.text, c.language));
            EXPECT_EQ(prompts.messages.back().caption, shell::programName());
            EXPECT_TRUE(taken(300));
            EXPECT_TRUE(keyboard->firmware().complete);
            EXPECT_EQ(dialog->m_percent, 100);
            EXPECT_EQ(dialog->m_idle, 1);
            EXPECT_FALSE(g_model.deviceOperationRunning());
            // The keyboard goes away to restart and comes back with the new
            // firmware.
            waitForRestart(1);
            click(*dialog, kReadVersionButton);
            EXPECT_EQ(dialog->versionEdit()->text(), QStringLiteral("NEW 3.1"));
        });
    }
}

TEST_F(Firmware, ProgressStepsBecomeTheBar) {
    struct Case {
        std::uintptr_t step;
        int percent;
        int width;
    };
    const Case cases[] = {{0, 0, 0}, {75, 50, 145}, {150, 100, 290}, {100000, 100, 290}};
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        const int y = CTavoDialogFirmwareUpdate::kBarTop + 11;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.step);
            EXPECT_EQ(CTavoDialogFirmwareUpdate::percentForStep(c.step), c.percent);
            EXPECT_EQ(CTavoDialogFirmwareUpdate::barWidth(c.percent), c.width);
            ASSERT_TRUE(
                platform::postMessage(dialog->hwnd(), platform::UM_DEVICE_PROGRESS, c.step, 0));
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(dialog->m_percent, c.percent);
            const QImage image = grabImage(*dialog);
            const int end = 40 + c.width;
            if (c.width > 0) {
                EXPECT_EQ(image.pixelColor(40, y), kSelected);
                EXPECT_EQ(image.pixelColor(end - 1, y), kSelected);
            }
            EXPECT_EQ(image.pixelColor(end, y), kBackground);
            EXPECT_EQ(image.pixelColor(39, y), kBackground);
            EXPECT_EQ(image.pixelColor(40, CTavoDialogFirmwareUpdate::kBarTop + 22), kBackground);
        }
    });
}

TEST_F(Firmware, TwoQuickClicksOnUpdateStartOneDownload) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XRGB)WP_1.bin", hexImage(200)));
        const std::uint64_t reports = keyboard->reportsTaken();
        click(*dialog, kUpdateButton);
        EXPECT_TRUE(dialog->downloading());
        EXPECT_EQ(dialog->m_idle, 0);
        EXPECT_EQ(dialog->m_percent, 1);
        click(*dialog, kUpdateButton);
        ASSERT_TRUE(waitUntil([&] { return !dialog->downloading(); }));
        QTest::qWait(20); // a second result would have arrived by now
        EXPECT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
        EXPECT_TRUE(taken(200));
        QTest::qWait(20);
        // The image once: a second would have restarted the keyboard again
        // and sent 200 reports more than the backup's reads and the version read.
        EXPECT_EQ(attached->departures(), 1);
        EXPECT_LT(keyboard->reportsTaken() - reports, 400u);
    });
}

TEST_F(Firmware, TheSameFileIsSentAgainWithoutChoosingItAnew) {
    withApp(sim::Model::Corv, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XLED)WP_1.bin", hexImage(30)));
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
        waitForRestart(1);
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
        EXPECT_EQ(prompts.files.size(), 1u);
        EXPECT_EQ(prompts.messages.size(), 2u);
        EXPECT_TRUE(waitUntil([&] { return attached->departures() == 2; }));
        EXPECT_TRUE(keyboard->firmware().complete);
    });
}

TEST_F(Firmware, AFileGoneAfterItWasChosenCannotBeOpenedUntilChosenAgain) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        g_model.language = "zh-CN";
        auto dialog = shownDialog(app);
        const std::wstring path = file("731RV(XRGB)WP_gone.bin", hexImage(10));
        choose(*dialog, path);
        std::filesystem::remove(path);
        const std::uint64_t reports = keyboard->reportsTaken();
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(), L"펌웨어 파일을 열지 못했습니다");
        EXPECT_EQ(dialog->m_idle, 0);
        EXPECT_EQ(keyboard->reportsTaken(), reports);
        EXPECT_FALSE(g_model.deviceOperationRunning());

        // Update does nothing until a file is chosen again.
        file("731RV(XRGB)WP_gone.bin", hexImage(10));
        click(*dialog, kUpdateButton);
        QTest::qWait(20);
        EXPECT_FALSE(dialog->downloading());
        EXPECT_EQ(prompts.messages.size(), 1u);
        choose(*dialog, path);
        EXPECT_EQ(dialog->m_idle, 1);
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedZh, "zh-CN"));
    });
}

TEST_F(Firmware, ABadImageIsNamedByItsLineAndNothingIsSent) {
    struct Case {
        const char* what;
        std::string image;
        const char* language;
        const wchar_t* text;
    };
    // Line 11 (address 0xA0) with its checksum's last digit changed.
    std::string badChecksum = hexImage(12);
    char& digit = badChecksum[badChecksum.find("\r\n", badChecksum.find(":1000A000")) - 1];
    digit = digit == '0' ? '1' : '0';
    const Case cases[] = {
        {"a wrong checksum", badChecksum, "en-US",
         L"The keyboard does not take this firmware file. Line 11: wrong checksum. Nothing was "
         L"sent to the keyboard."},
        {"not hex text", "MZ not a firmware image\r\n", "zh-CN",
         L"키보드가 받지 않는 펌웨어 파일입니다. 1번째 줄: 줄이 ':'로 시작하지 않습니다. 키보드에 "
         L"아무것도 보내지 않았습니다."},
        {"cut short", hexImage(8).substr(0, hexImage(8).size() - 13), "en-US",
         L"The keyboard does not take this firmware file. Line 8: the image ends without its "
         L"end-of-file record (cut short). Nothing was sent to the keyboard."},
        {"empty", "", "en-US",
         L"The keyboard does not take this firmware file. Line 1: the image holds no record. "
         L"Nothing was sent to the keyboard."},
        // The keyboard refuses the line; the update would have been "done".
        {"record type 06", ":0400000001020304F2\r\n:0400000601020304EC\r\n:00000001FF\r\n", "en-US",
         L"The keyboard does not take this firmware file. Line 2: a record type the keyboard "
         L"does not take (it takes 00 to 05). Nothing was sent to the keyboard."},
        // The keyboard would restart on nothing.
        {"only the end-of-file record", ":00000001FF\r\n", "en-US",
         L"The keyboard does not take this firmware file. Line 1: no data record before the "
         L"end-of-file record: the image holds no firmware. Nothing was sent to the keyboard."},
    };
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            g_model.language = c.language;
            choose(*dialog, file("731RV(XRGB)WP_bad.bin", c.image));
            const std::uint64_t reports = keyboard->reportsTaken();
            ASSERT_TRUE(update(*dialog));
            EXPECT_EQ(lastMessage(), c.text);
            EXPECT_EQ(keyboard->reportsTaken(), reports);
            EXPECT_EQ(keyboard->firmware().lines, 0u);
            EXPECT_EQ(dialog->m_idle, 1);
            EXPECT_FALSE(g_model.deviceOperationRunning());
        }
    });
}

// The download reads no reply: the window says "downloaded" only once the
// keyboard has left, come back and answered, and shows meanwhile that it
// waits.
TEST_F(Firmware, TheDownloadedMessageWaitsForTheKeyboardsReturn) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        keyboard->setTiming({.restartMs = 800});
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XRGB)WP_1.bin", hexImage(30)));
        click(*dialog, kUpdateButton);
        ASSERT_TRUE(waitUntil([&] { return dialog->confirming(); }));
        ASSERT_TRUE(waitUntil([&] { return attached->departures() == 1; }));
        EXPECT_EQ(dialog->m_percent, 100);
        while (!attached->attached()) {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_TRUE(dialog->downloading());
            QTest::qWait(20);
        }
        ASSERT_TRUE(waitUntil([&] { return !prompts.messages.empty(); }));
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
        EXPECT_FALSE(dialog->confirming());
        EXPECT_EQ(dialog->m_idle, 1);
        EXPECT_FALSE(g_model.deviceOperationRunning());
    });
}

// A keyboard that took nothing (or never came back) is not confirmed: the
// window says what to do, and the update can be tried again at once.
TEST_F(Firmware, AKeyboardThatTookNothingIsNotConfirmedAndTheUpdateCanBeTriedAgain) {
    setenv("VANTACORV_FIRMWARE_CONFIRM_MS", "400", 1);
    const struct {
        const char* language;
        const wchar_t* text;
    } cases[] = {
        {"en-US", L"The firmware was sent, but the keyboard did not confirm it: it did not "
                  L"restart and answer in time. Unplug the keyboard and plug it in again, read "
                  L"its version, and if it is not the new one, try the update again."},
        {"zh-CN",
         L"펌웨어를 보냈지만 키보드가 확인하지 않았습니다: 제시간에 다시 시작하여 응답하지 "
         L"않았습니다. 키보드를 뽑았다가 다시 꽂고 버전을 읽어 보세요. 새 버전이 아니면 "
         L"업데이트를 다시 시도하세요."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        prompts.messages.clear();
        withApp(sim::Model::Vanta, [&](CTavoApp& app) {
            g_model.language = c.language;
            auto dialog = shownDialog(app);
            choose(*dialog, file("731RV(XRGB)WP_1.bin", hexImage(30)));
            keyboard->setFaults({.ignoreFirmware = true});
            ASSERT_TRUE(update(*dialog));
            EXPECT_EQ(lastMessage(), withBackup(c.text, c.language, firmware::Kept::NotChecked));
            EXPECT_FALSE(keyboard->firmware().complete);
            EXPECT_EQ(attached->departures(), 0);
            EXPECT_EQ(dialog->m_idle, 1);
            EXPECT_FALSE(g_model.deviceOperationRunning());

            keyboard->setFaults({});
            ASSERT_TRUE(update(*dialog));
            EXPECT_EQ(lastMessage(),
                      withBackup(c.language == std::string("en-US") ? kDownloadedEn : kDownloadedZh,
                                 c.language));
            EXPECT_TRUE(keyboard->firmware().complete);
        });
    }
    unsetenv("VANTACORV_FIRMWARE_CONFIRM_MS");
}

TEST_F(Firmware, AKeyboardLostDuringTheDownloadIsReportedAsFailed) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XRGB)WP_1.bin", hexImage(100)));
        const std::uint64_t read = backupReadReports();
        keyboard->setFaults({.disconnectAfter = keyboard->reportsTaken() + read + 30});
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(),
                  withBackup(L"Firmware download failed.", "en-US", firmware::Kept::NotChecked));
        EXPECT_EQ(dialog->m_idle, 1);
        EXPECT_FALSE(keyboard->firmware().complete);
    });
}

// A keyboard that leaves part-way through the download (at its first line,
// in the middle, at the last before the end record) fails it; once it is back, Update in the same
// window sends the image again on a new handle and the keyboard takes it.
TEST_F(Firmware, ADownloadCutShortByALeavingKeyboardRunsAgainFromTheSameWindow) {
    for (const std::uint64_t at : {1u, 50u, 99u}) {
        SCOPED_TRACE(::testing::Message() << "left at line " << at);
        withApp(sim::Model::Vanta, [&](CTavoApp& app) {
            auto dialog = shownDialog(app);
            choose(*dialog, file("731RV(XRGB)WP_1.bin", hexImage(100)));
            const std::uint64_t read = backupReadReports();
            keyboard->setFaults({.leaveAfter = keyboard->reportsTaken() + read + at});
            ASSERT_TRUE(update(*dialog));
            EXPECT_EQ(lastMessage(), withBackup(L"Firmware download failed.", "en-US",
                                                firmware::Kept::NotChecked));
            EXPECT_FALSE(keyboard->firmware().complete);

            waitForRestart(1);
            ASSERT_TRUE(update(*dialog));
            EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
            EXPECT_TRUE(keyboard->firmware().complete);
            EXPECT_EQ(prompts.files.size(), 1u);
        });
        prompts = {};
    }
}

// At a real keyboard's link speed the lines go to the link ahead of the
// keyboard and every write returns at once. Whichever report the keyboard
// leaves on (from the version read before the first line to the first
// report after the last), the window says the firmware was downloaded
// exactly when the keyboard took the whole image.
TEST_F(Firmware, AKeyboardThatLeavesPartWayIsNeverReportedUpdated) {
    constexpr std::uint64_t kLines = 4;
    for (std::uint64_t n = 0; n <= kLines + 1; ++n) {
        SCOPED_TRACE(::testing::Message() << "left at report " << n << " of the download");
        withApp(
            sim::Model::Corv,
            [&](CTavoApp& app) {
                auto dialog = shownDialog(app);
                choose(*dialog, file("731RV(XLED)WP_1.bin", hexImage(kLines)));
                // Report 0 is the version read before the first line.
                const std::uint64_t read = backupReadReports() - 1;
                keyboard->setFaults({.leaveAfter = keyboard->reportsTaken() + read + 1 + n});
                ASSERT_TRUE(update(*dialog));
                const bool complete = keyboard->firmware().complete;
                EXPECT_EQ(lastMessage().rfind(kDownloadedEn, 0) == 0, complete) << lastMessage();
                EXPECT_EQ(complete, n >= kLines);
                if (n >= 1 && n < kLines) {
                    EXPECT_NE(lastMessage().find(L"the download was cut short"), std::wstring::npos)
                        << lastMessage();
                }
            },
            1000);
        prompts = {};
    }
}

// --- The keyboard's configuration through the download ----------------------

// A single key, a key with a delay and a macro on the Fn layer; colours on a
// Vanta.
void configureKeyboard(bool colours) {
    const struct {
        int layer, key;
        std::vector<int> definition;
    } slots[] = {{0, 5, {0, 1, 0x1E}},
                 {0, 43, {1, 50, 2, 0x04, 0x06}},
                 {1, 10, {2, 0, 1, 0, 10, 3, 0x04, 0x05, 0x06}}};
    ASSERT_TRUE(g_model.device.prepare());
    for (const auto& s : slots) {
        std::vector<int> v = s.definition;
        ASSERT_TRUE(g_model.device.setKeyConfiguration(s.layer, s.key, v.data(),
                                                       static_cast<int>(v.size())));
    }
    ASSERT_TRUE(g_model.device.writeKeyConfigurationToDev(nullptr));
    if (colours) {
        int light[312] = {};
        light[0] = 255;
        light[3 * 49 + 1] = 20;
        light[311] = 255;
        ASSERT_TRUE(g_model.device.setKeyboardLightArea(light));
    }
    ASSERT_TRUE(g_model.confirmWritesTaken());
}

using testing_support::memoryOf;

TEST_F(Firmware, AKeyboardTheUpdateWipedGetsItsConfigurationBack) {
    const struct {
        sim::Model model;
        const char* name;
    } cases[] = {{sim::Model::Vanta, "731RV(XRGB)WP_4.bin"},
                 {sim::Model::Corv, "731RV(XLED)WP_4.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts = {};
        withApp(c.model, [&](CTavoApp& app) {
            configureKeyboard(c.model == sim::Model::Vanta);
            const auto before = memoryOf(*keyboard);
            sim::Faults faults = keyboard->faults();
            faults.wipeOnUpdate = true;
            keyboard->setFaults(faults);
            auto dialog = shownDialog(app);
            choose(*dialog, file(c.name, hexImage(30)));
            click(*dialog, kUpdateButton);
            ASSERT_TRUE(waitUntil([&] { return !prompts.messages.empty(); }));
            EXPECT_FALSE(dialog->downloading());
            const std::filesystem::path backup = newestBackup();
            EXPECT_EQ(lastMessage(),
                      std::wstring(kDownloadedEn) +
                          L"\n\nThe update had wiped the keyboard's configuration: it was written "
                          L"back from the backup and checked: " +
                          backup.wstring());
            EXPECT_NE(prompts.messages.back().icon, shell::Icon::Error);
            EXPECT_EQ(memoryOf(*keyboard), before);
            EXPECT_EQ(attached->departures(), 1);
            EXPECT_FALSE(g_model.deviceOperationRunning());
        });
    }
}

// A keyboard that never reads back what it is given cannot be restored: the
// download is not passed off as a plain success.
TEST_F(Firmware, AWriteBackThatFailsIsAnErrorNamingTheBackupAndHowToWriteItBack) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        configureKeyboard(true);
        sim::Faults faults = keyboard->faults();
        faults.wipeOnUpdate = true;
        faults.flipSlot = 5; // the single key on key 5
        keyboard->setFaults(faults);
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XRGB)WP_5.bin", hexImage(30)));
        click(*dialog, kUpdateButton);
        ASSERT_TRUE(waitUntil([&] { return !prompts.messages.empty(); }));
        const std::wstring backup = newestBackup().wstring();
        EXPECT_EQ(prompts.messages.back().icon, shell::Icon::Error);
        const std::wstring text = lastMessage();
        EXPECT_NE(text.find(L"The update changed the keyboard's configuration and it could not be "
                            L"written back. The backup: " +
                            backup),
                  std::wstring::npos)
            << platform::wideToUtf8(text);
        EXPECT_NE(text.find(L"or run: vantacorv-cli write " + backup), std::wstring::npos)
            << platform::wideToUtf8(text);
        EXPECT_FALSE(g_model.deviceOperationRunning());
    });
}

// The keyboard cannot be read before the update: nothing is sent until the
// user agrees to update without keeping its configuration.
TEST_F(Firmware, AConfigurationThatCannotBeKeptIsSaidAndTheUpdateWaitsForTheUsersWord) {
    const std::wstring question =
        L"The keyboard's configuration could not be kept before the update, so nothing was "
        L"sent to the keyboard: the keyboard could not be read\n\nUpdate the firmware without "
        L"keeping the configuration? The update may wipe the keyboard's configuration.";
    const std::wstring questionZh =
        L"업데이트 전에 키보드의 설정을 보관하지 못해서 키보드에 아무것도 보내지 않았습니다: "
        L"키보드를 읽지 못했습니다\n\n설정을 보관하지 않고 펌웨어를 업데이트할까요? 업데이트로 "
        L"키보드의 설정이 지워질 수 있습니다.";
    const struct {
        sim::Model model;
        const char* language;
        int answer;
    } cases[] = {
        {sim::Model::Vanta, "en-US", shell::IDNO},
        {sim::Model::Vanta, "en-US", shell::IDYES},
        {sim::Model::Corv, "zh-CN", shell::IDNO},
        {sim::Model::Corv, "en-US", shell::IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.model) << " " << c.language
                                          << (c.answer == shell::IDYES ? " yes" : " no"));
        prompts = {};
        withApp(c.model, [&](CTavoApp& app) {
            g_model.language = c.language;
            const bool english = c.language == std::string("en-US");
            configureKeyboard(c.model == sim::Model::Vanta);
            const auto before = memoryOf(*keyboard);
            auto dialog = shownDialog(app);
            choose(*dialog, file(c.model == sim::Model::Vanta ? "731RV(XRGB)WP_5.bin"
                                                              : "731RV(XLED)WP_5.bin",
                                 hexImage(30)));
            const std::size_t backups = backupCount();
            // The first reply of the backup's read is damaged.
            keyboard->setFaults({.garbageAtReply = keyboard->repliesSent() + 1});
            prompts.messageAnswers.push_back(c.answer);
            click(*dialog, kUpdateButton);
            ASSERT_TRUE(waitUntil([&] { return !prompts.messages.empty(); }));
            EXPECT_EQ(prompts.messages[0].text, english ? question : questionZh);
            EXPECT_EQ(prompts.messages[0].buttons, shell::Buttons::YesNo);
            EXPECT_EQ(prompts.messages[0].icon, shell::Icon::Question);
            if (c.answer == shell::IDNO) {
                QTest::qWait(50);
                EXPECT_FALSE(dialog->downloading());
                EXPECT_EQ(prompts.messages.size(), 1u);
                EXPECT_EQ(keyboard->firmware().lines, 0u);
                EXPECT_EQ(attached->departures(), 0);
                EXPECT_EQ(dialog->m_idle, 1);
            } else {
                ASSERT_TRUE(waitUntil(
                    [&] { return prompts.messages.size() == 2 && !dialog->downloading(); }));
                // Downloaded without a backup: nothing is said of one.
                EXPECT_EQ(lastMessage(), english ? kDownloadedEn : kDownloadedZh);
                EXPECT_TRUE(keyboard->firmware().complete);
                EXPECT_EQ(attached->departures(), 1);
            }
            EXPECT_EQ(backupCount(), backups);
            EXPECT_EQ(memoryOf(*keyboard), before);
            EXPECT_FALSE(g_model.deviceOperationRunning());
        });
    }
}

// --- While a download runs ----------------------------------------------------

TEST_F(Firmware, WhileADownloadRunsNothingElseUsesTheKeyboardAndTheWindowStays) {
    // About one and a half seconds each on a real link.
    withApp(
        sim::Model::Vanta,
        [&](CTavoApp& app) {
            auto dialog = shownDialog(app);
            choose(*dialog, file("731RV(XRGB)WP_big.bin", hexImage(1500)));
            click(*dialog, kUpdateButton);
            ASSERT_TRUE(waitUntil([&] { return dialog->m_percent > 1; }));
            ASSERT_TRUE(dialog->downloading());
            EXPECT_TRUE(g_model.deviceOperationRunning());
            const std::wstring text = dialog->versionEdit()->text().toStdWString();

            // The version read, the file choice and every way of closing do
            // nothing, now or when the download has ended.
            click(*dialog, kReadVersionButton);
            click(*dialog, kChooseFileButton);
            for (int id : {kCloseButton, kCancelButton}) {
                click(*dialog, id);
                EXPECT_TRUE(dialog->isVisible()) << id;
            }
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            QTest::keyClick(dialog.get(), Qt::Key_Return);
            EXPECT_FALSE(dialog->close());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_GT(dialog->m_percent, 1);
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(prompts.files.size(), 1u);
            EXPECT_EQ(dialog->versionEdit()->text().toStdWString(), text);

            // No other operation gets the keyboard meanwhile.
            EXPECT_EQ(shell::runDeviceOperation(app, shell::OP_READ_ALL, nullptr),
                      shell::DeviceOpOutcome::Busy);
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text,
                      L"Another operation is still using the keyboard. Try again in a moment.");
            prompts.messages.clear();

            ASSERT_TRUE(waitUntil([&] { return !dialog->downloading(); }));
            QTest::qWait(20);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
            EXPECT_EQ(dialog->m_percent, 100);
            EXPECT_TRUE(taken(1500));
            EXPECT_FALSE(g_model.deviceOperationRunning());

            // Ended from outside (as the main window ends every window when
            // the keyboard is gone): the window ends once the result is told.
            waitForRestart(1);
            prompts.messages.clear();
            click(*dialog, kUpdateButton);
            ASSERT_TRUE(dialog->downloading());
            dialog->reject();
            EXPECT_TRUE(dialog->isVisible());
            ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
            EXPECT_FALSE(g_model.deviceOperationRunning());
        },
        1000);
}

TEST_F(Firmware, LeavingTheProgramWaitsForADownloadWhoseWindowIsGone) {
    bool running = false;
    withApp(
        sim::Model::Corv,
        [&](CTavoApp& app) {
            auto dialog = shownDialog(app);
            choose(*dialog, file("731RV(XLED)WP_big.bin", hexImage(1500)));
            click(*dialog, kUpdateButton);
            ASSERT_TRUE(dialog->downloading());
            // The window is destroyed without ending; its worker's posts
            // find no window.
            dialog.reset();
            running = g_model.deviceOperationRunning();
        },
        1000);
    // Start-up waited for the worker before it closed the keyboard.
    EXPECT_TRUE(running);
    EXPECT_FALSE(g_model.deviceOperationRunning());
    EXPECT_TRUE(taken(1500));
    EXPECT_TRUE(keyboard->firmware().complete);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Firmware, AnotherOperationHoldingTheKeyboardRefusesTheVersionReadAndTheDownload) {
    withApp(sim::Model::Vanta, [&](CTavoApp& app) {
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XRGB)WP_1.bin", hexImage(10)));
        // As a cancelled transfer that still runs holds it.
        DeviceOperationGuard other(g_model);
        ASSERT_TRUE(other.owns());
        const std::uint64_t reports = keyboard->reportsTaken();
        for (int id : {kReadVersionButton, kUpdateButton}) {
            SCOPED_TRACE(id);
            prompts.messages.clear();
            click(*dialog, id);
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text,
                      L"Another operation is still using the keyboard. Try again in a moment.");
            EXPECT_FALSE(dialog->downloading());
            EXPECT_EQ(dialog->m_idle, 1);
            EXPECT_TRUE(dialog->versionEdit()->text().isEmpty());
        }
        EXPECT_EQ(keyboard->reportsTaken(), reports);

        // Once it has ended, the download goes ahead.
        other.release();
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn));
    });
}

// --- From the main window -----------------------------------------------------

TEST_F(Firmware, TheMainWindowsFirmwareButtonOpensTheWindowModally) {
    freshKeyboard(sim::Model::Vanta, false);
    CTavoApp::Services s;
    s.windows = shell_test::windowFamilies();
    s.prompts = &prompts;
    s.resourceFolder = fakeSkinFolder();
    bool opened = false;
    s.runMainWindow = [&](CTavoApp& app) {
        shell::CTavoDlg main(app);
        QTimer::singleShot(0, &main, [&] {
            g_model.language = "en-US";
            // Acts on the firmware window once it is up; one that never comes
            // up fails the test, and anything still open is closed.
            QTimer poll;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog =
                    qobject_cast<CTavoDialogFirmwareUpdate*>(QApplication::activeModalWidget());
                if (dialog && dialog->isVisible()) {
                    poll.stop();
                    opened = true;
                    EXPECT_EQ(dialog->parentWidget(), &main);
                    click(*dialog, kReadVersionButton);
                    EXPECT_FALSE(dialog->versionEdit()->text().isEmpty());
                    click(*dialog, kCancelButton);
                } else if (std::chrono::steady_clock::now() > deadline) {
                    poll.stop();
                    ADD_FAILURE() << "the firmware window never opened";
                    if (dialog)
                        dialog->done(shell::IDCANCEL);
                }
            });
            poll.start(10);
            for (const auto& e : main.elements())
                if (e.id == layout::mainwin::kFirmwareButton)
                    QTest::mouseClick(
                        &main, Qt::LeftButton, {},
                        QPoint((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2));
            main.done(QDialog::Accepted);
        });
        main.exec();
    };
    CTavoApp app(s);
    app.InitInstance();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompts.messages.empty());
}

// Two keyboards of one model: the window updates the one it opened, waits
// for that one to come back (at a new path), and compares and restores that
// one. The other is never sent a report.
TEST_F(Firmware, TheWindowFollowsTheKeyboardItOpened) {
    withApp(sim::Model::Corv, [&](CTavoApp& app) {
        sim::SimKeyboard other(sim::Model::Corv);
        sim::InProcessKeyboard otherAttached(other);
        keyboard->setTiming({.latencyUs = 0, .restartMs = 300});
        keyboard->setFaults({.wipeOnUpdate = true});
        configureKeyboard(false);
        const auto before = memoryOf(*keyboard);
        auto dialog = shownDialog(app);
        choose(*dialog, file("731RV(XLED)WP_1.bin", hexImage(20)));
        ASSERT_TRUE(update(*dialog));
        EXPECT_EQ(lastMessage(), withBackup(kDownloadedEn, "en-US", firmware::Kept::Restored));
        EXPECT_TRUE(keyboard->firmware().complete);
        EXPECT_EQ(memoryOf(*keyboard), before);
        EXPECT_EQ(other.reportsTaken(), 0u);
        EXPECT_EQ(otherAttached.departures(), 0);
    });
}

} // namespace
