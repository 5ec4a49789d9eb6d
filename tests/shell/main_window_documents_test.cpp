// Profiles as documents in the main window, driven with real mouse and key
// events: the title names the open profile and marks what it does not hold.
#include "key_editor_support.h"

#include "ElementIds.h"
#include "ProgressWorker.h"
#include "TavoModel.h"
#include "support/temp_dir.h"

#include <QtTest/QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace key_editor_test;
using testing_support::TempDir;

// A profile whose only assignment is HW code hw on key's top layer.
std::string writeProfile(const std::string& path, int key, int hw) {
    // The stream is a temporary, so the file is flushed and closed before the path is handed back
    // for use as a profile to open.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv>"
                           "<CurrentSettings><KEY ID=\""
                        << key << "\" Level=\"0\" Mode=\"1\" HWCode=\"" << hw
                        << "\"/></CurrentSettings></VantaCorv>";
    return path;
}

std::wstring wide(const std::string& path) {
    return QString::fromStdString(path).toStdWString();
}

// Finds the element by id in the main window's layout and takes the integer midpoint of its rect:
// left 10 and right 21 give x 15. An unknown id fails the test but returns (0,0) so the remaining
// steps still run.
QPoint centreOf(const shell::CTavoDlg& main, int id) {
    for (const auto& e : main.elements())
        if (e.id == id)
            return {(e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2};
    ADD_FAILURE() << "no element " << id;
    return {};
}

// Key 5 captures the key on the top layer through the key editor.
void captureKey(MainDlg& main, Qt::Key key) {
    // The capture button must be clicked before the tap so that the tap is taken as the key; OK
    // then commits the edit to the model.
    editKey(main, 5, [&](Editor& editor) {
        clickElement(editor, layout::keyeditor::kSingleCaptureButton);
        tap(editor, key);
        clickElement(editor, layout::keyeditor::kOkButton);
    });
}

TEST(MainWindowTitle, NamesTheProfileAndMarksWhatItDoesNotHold) {
    TempDir dir;
    const std::string other = writeProfile(dir.file("other.pro"), 70, 4);
    // The previous sleep that this call returns is put back once the run ends.
    const auto fastProgress = shell::setProgressSleep([](int) {});
    ProgramRun run;
    // File answers are used in order: the first Save gets gaming.pro, the second Save gets a path
    // in a folder that does not exist, and Open gets other.pro.
    run.prompts.fileAnswers = {wide(dir.file("gaming.pro")), wide(dir.file("no/such/folder.pro")),
                               wide(other)};
    run([&](MainDlg& main) {
        const auto click = [&](int id) {
            g_model.ignoreClicks = 0; // the block after Open
            QTest::mouseClick(&main, Qt::LeftButton, {}, centreOf(main, id));
        };
        using namespace layout::mainwin;
        const struct {
            const char* what;
            std::function<void()> act;
            QString title;
        } steps[] = {
            {"at start", [] {}, "Vanta"},
            {"an edit before any profile", [&] { captureKey(main, Qt::Key_A); },
             "제목 없음* - Vanta"},
            {"in English", [&] { click(kLanguageButton); }, "Untitled* - Vanta"},
            {"saved", [&] { click(kSaveButton); }, "gaming.pro - Vanta"},
            {"edited", [&] { captureKey(main, Qt::Key_B); }, "gaming.pro* - Vanta"},
            {"edited back to what the profile holds", [&] { captureKey(main, Qt::Key_A); },
             "gaming.pro - Vanta"},
            {"cleared", [&] { click(kClearButton); }, "gaming.pro* - Vanta"},
            {"a save that failed", [&] { click(kSaveButton); }, "gaming.pro* - Vanta"},
            {"another profile opened", [&] { click(kOpenButton); }, "other.pro - Vanta"},
            {"read from the keyboard", [&] { click(kReadAllButton); }, "other.pro* - Vanta"},
        };
        // Each title depends on every step before it. The star marks a model that differs from the
        // open profile, so editing back to the profile's key removes it.
        for (const auto& step : steps) {
            step.act();
            EXPECT_EQ(main.windowTitle(), step.title) << step.what;
        }
        // The failed save was reported, not passed off as saved.
        ASSERT_GE(run.prompts.messages.size(), 1u);
        // The failed save is expected to be the first message recorded, with none shown by the
        // earlier steps.
        EXPECT_NE(run.prompts.messages[0].text.find(L"The profile could not be saved."),
                  std::wstring::npos);
    });
    shell::setProgressSleep(fastProgress);

    ProgramRun corv;
    // The Corv model shows its own title, and the untitled name is still in Korean because no
    // language was chosen.
    corv.model = sim::Model::Corv;
    corv([&](MainDlg& main) {
        EXPECT_EQ(main.windowTitle(), "Corv");
        captureKey(main, Qt::Key_A);
        EXPECT_EQ(main.windowTitle(), "제목 없음* - Corv");
    });
}

} // namespace
