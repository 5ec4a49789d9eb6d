// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles as documents in the main window, driven with real mouse, key and
// drop events: the title names the open profile and marks what it does not
// hold; a dropped profile or a recent one opens, never over unsaved changes
// without asking; the recent list and the language button's choice are kept
// over runs.
#include "tests/support/gui/key_editor_support.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "shell/ProgressWorker.h"
#include "shell/UserSettings.h"
#include "tests/support/byte_names.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace key_editor_test;
using shell::CTavoDlg;
using shell::IDNO;
using shell::IDYES;
using shell::UserSettings;
using testing_support::TempDir;

// The remembered settings of one test, in a file of its own.
struct OwnSettings {
    TempDir dir;
    OwnSettings() { UserSettings::instance().setStore(QString::fromStdString(file())); }
    ~OwnSettings() {
        UserSettings::instance().setStore(
            QString::fromLocal8Bit(std::getenv("VANTACORV_CONFIG_DIR")) + "/VantaCorv.conf");
    }
    std::string file() const { return dir.file("VantaCorv.conf"); }
};

// A profile whose only assignment is HW code hw on key's top layer.
std::string writeProfile(const std::string& path, int key, int hw) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv>"
                           "<CurrentSettings><KEY ID=\""
                        << key << "\" Level=\"0\" Mode=\"1\" HWCode=\"" << hw
                        << "\"/></CurrentSettings></VantaCorv>";
    return path;
}

std::wstring wide(const std::string& path) {
    return QString::fromStdString(path).toStdWString();
}

// The newest of the recent profiles, empty for none.
std::string newestRecent() {
    const std::vector<std::string> recent = UserSettings::instance().recentProfiles();
    return recent.empty() ? std::string() : recent.front();
}

QPoint centreOf(const CTavoDlg& main, int id) {
    for (const auto& e : main.elements())
        if (e.id == id)
            return {(e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2};
    ADD_FAILURE() << "no element " << id;
    return {};
}

// A point of the window's background: inside its shape, on no element.
const QPoint kBackground(1000, 60);

// Key 5 captures the key on the top layer through the key editor.
void captureKey(MainDlg& main, Qt::Key key) {
    editKey(main, 5, [&](Editor& editor) {
        clickElement(editor, layout::keyeditor::kSingleCaptureButton);
        tap(editor, key);
        clickElement(editor, layout::keyeditor::kOkButton);
    });
}

// A right click at p, and the context menu request the window system makes
// of it (QTest's clicks reach the widget without passing the window that
// would). While the menu is up: the entries of its recent profiles, then,
// with choose set, that entry chosen from the keyboard as a user would (else
// the menu is closed). Nothing when no menu opened.
std::optional<std::vector<QString>> rightClick(QWidget& widget, QPoint p, int choose = -1) {
    std::optional<std::vector<QString>> entries;
    shell_test::WhileMenuUp whileUp([&](QMenu& menu) {
        entries.emplace();
        QAction* recent = nullptr;
        for (QAction* a : menu.actions())
            if (a->menu() && a->text() == "Recent profiles")
                recent = a;
        if (!recent) {
            menu.close();
            return;
        }
        for (QAction* a : recent->menu()->actions())
            entries->push_back(a->iconText() + (a->isEnabled() ? "" : " (off)")); // as shown
        if (choose < 0) {
            menu.close();
            return;
        }
        menu.setActiveAction(recent);
        QTest::keyClick(&menu, Qt::Key_Right); // opens the submenu
        QMenu* submenu = recent->menu();
        submenu->setActiveAction(submenu->actions().value(choose));
        QTest::keyClick(submenu, Qt::Key_Return);
    });
    QTest::mouseClick(&widget, Qt::RightButton, {}, p);
    QContextMenuEvent request(QContextMenuEvent::Mouse, p, widget.mapToGlobal(p));
    QApplication::sendEvent(&widget, &request);
    return entries;
}

// A drag of data entering the widget at p and, when the widget takes it,
// dropped there; whether it was taken. The window's answer to the drop
// comes after the drop has been answered.
bool drop(QWidget& widget, QPoint p, const QMimeData& data) {
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &dropped);
    QTest::qWait(20);
    return dropped.isAccepted();
}

// The configuration as a profile with key 5 and key 70 would show it.
struct Shown {
    int key5, key70;
    std::wstring profile;
    bool operator==(const Shown&) const = default;
};
Shown shown() {
    return {g_model.keyMode[5][0], g_model.keyMode[70][0], g_model.profilePath};
}

void PrintTo(const Shown& s, std::ostream* out) {
    *out << "{key 5 mode " << s.key5 << ", key 70 mode " << s.key70 << ", "
         << QString::fromStdWString(s.profile).toStdString() << "}";
}

TEST(MainWindowTitle, NamesTheProfileAndMarksWhatItDoesNotHold) {
    OwnSettings settings;
    TempDir dir;
    const std::string other = writeProfile(dir.file("other.pro"), 70, 4);
    const auto fastProgress = shell::setProgressSleep([](int) {});
    ProgramRun run;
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
        for (const auto& step : steps) {
            step.act();
            EXPECT_EQ(main.windowTitle(), step.title) << step.what;
        }
        // The failed save was reported, not passed off as saved.
        ASSERT_GE(run.prompts.messages.size(), 1u);
        EXPECT_NE(run.prompts.messages[0].text.find(L"The profile could not be saved."),
                  std::wstring::npos);
    });
    shell::setProgressSleep(fastProgress);

    ProgramRun corv;
    corv.model = sim::Model::Corv;
    corv([&](MainDlg& main) {
        EXPECT_EQ(main.windowTitle(), "Corv");
        captureKey(main, Qt::Key_A);
        EXPECT_EQ(main.windowTitle(), "제목 없음* - Corv");
    });
}

// The texts of the context menu as shown (mnemonics taken out), the
// recent profiles' entries after the top level's.
std::vector<QString> menuTexts(QWidget& widget) {
    std::vector<QString> texts;
    shell_test::WhileMenuUp whileUp([&](QMenu& menu) {
        for (QAction* a : menu.actions()) {
            texts.push_back(a->iconText());
            if (a->menu())
                for (QAction* entry : a->menu()->actions())
                    texts.push_back(entry->iconText());
        }
        menu.close();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, kBackground,
                              widget.mapToGlobal(kBackground));
    QApplication::sendEvent(&widget, &request);
    return texts;
}

// A profile name holding a line break, a tab and a '&' shows whole, on one
// line and as itself, by the command line's rule: in the title, the undo and
// redo entries, the recent profiles and the messages.
TEST(MainWindowNames, ControlCharactersInAProfileNameAreShownWrittenOut) {
    OwnSettings settings;
    TempDir dir;
    const std::string odd = writeProfile(dir.file("a\nb&c\td.pro"), 70, 4);
    const QString shownOdd = QStringLiteral("a\\x0ab&c\\x09d.pro");
    const std::string missing = dir.file("gone\nhere.pro");
    ProgramRun run;
    run.prompts.fileAnswers = {wide(odd), wide(missing)};
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        QTest::mouseClick(&main, Qt::LeftButton, {}, centreOf(main, layout::mainwin::kOpenButton));
        ASSERT_EQ(g_model.profilePath, wide(odd));
        EXPECT_EQ(main.windowTitle(), shownOdd + QStringLiteral(" - Vanta"));
        const auto texts = menuTexts(main);
        const QString undo = QStringLiteral("Undo: Open ") + shownOdd;
        const QString recent =
            shownOdd + QStringLiteral(" — ") + QString::fromStdString(dir.path());
        EXPECT_NE(std::find(texts.begin(), texts.end(), undo), texts.end())
            << "no entry " << undo.toStdString();
        EXPECT_NE(std::find(texts.begin(), texts.end(), recent), texts.end())
            << "no entry " << recent.toStdString();
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains(QLatin1Char('\n'))) << t.toStdString();
            EXPECT_FALSE(t.contains(QLatin1Char('\t'))) << t.toStdString();
        }

        // A name that cannot be opened is named in the message as shown.
        run.prompts.messages.clear();
        g_model.ignoreClicks = 0;
        QTest::mouseClick(&main, Qt::LeftButton, {}, centreOf(main, layout::mainwin::kOpenButton));
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        const std::wstring& text = run.prompts.messages[0].text;
        EXPECT_NE(text.find(L"gone\\x0ahere.pro: "), std::wstring::npos);
        EXPECT_EQ(text.find(L"gone\nhere"), std::wstring::npos);
    });
}

// Only one regular .pro file from this computer is taken; it opens as Open
// would. Everything else is refused at the window's edge and changes nothing.
TEST(MainWindowDrop, OnlyALocalProfileFileIsTakenAndItOpens) {
    OwnSettings settings;
    TempDir dir;
    const std::string profile = writeProfile(dir.file("gaming.pro"), 70, 4);
    const std::string upper = writeProfile(dir.file("LOUD.PRO"), 70, 5);
    const std::string notes = dir.file("notes.txt");
    std::ofstream(notes) << "<VantaCorv/>";
    std::filesystem::create_directory(dir.file("folder.pro"));
    enum class Onto { Window, Panel };
    const struct {
        const char* what;
        QList<QUrl> urls; // none: text only
        Onto onto;
        std::string opens; // empty: refused
    } cases[] = {
        {"a profile",
         {QUrl::fromLocalFile(QString::fromStdString(profile))},
         Onto::Window,
         profile},
        {"a profile over the information panel",
         {QUrl::fromLocalFile(QString::fromStdString(upper))},
         Onto::Panel,
         upper},
        {"a file of another type",
         {QUrl::fromLocalFile(QString::fromStdString(notes))},
         Onto::Window,
         ""},
        {"two profiles",
         {QUrl::fromLocalFile(QString::fromStdString(profile)),
          QUrl::fromLocalFile(QString::fromStdString(upper))},
         Onto::Window,
         ""},
        {"a folder named like a profile",
         {QUrl::fromLocalFile(QString::fromStdString(dir.file("folder.pro")))},
         Onto::Window,
         ""},
        {"a profile that is not there",
         {QUrl::fromLocalFile(QString::fromStdString(dir.file("gone.pro")))},
         Onto::Window,
         ""},
        {"a profile on another computer",
         {QUrl("https://example.org/gaming.pro")},
         Onto::Window,
         ""},
        {"text", {}, Onto::Window, ""},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            QWidget* target = c.onto == Onto::Panel ? static_cast<QWidget*>(main.infoPanel())
                                                    : static_cast<QWidget*>(&main);
            const QPoint at(target->width() / 2, target->height() / 2);
            QMimeData data;
            if (c.urls.isEmpty())
                data.setText(QString::fromStdString(profile));
            else
                data.setUrls(c.urls);
            EXPECT_EQ(drop(*target, at, data), !c.opens.empty()) << c.what;
            if (c.opens.empty()) {
                EXPECT_EQ(shown(), (Shown{0, 0, L""})) << c.what;
                EXPECT_EQ(main.windowTitle(), "Vanta") << c.what;
            } else {
                EXPECT_EQ(shown(), (Shown{0, MODE_SINGLE, wide(c.opens)})) << c.what;
                EXPECT_EQ(
                    main.windowTitle(),
                    QString::fromStdString(std::filesystem::path(c.opens).filename().string()) +
                        " - Vanta")
                    << c.what;
                EXPECT_EQ(newestRecent(), c.opens) << c.what;
            }
            EXPECT_TRUE(run.prompts.messages.empty()) << c.what;
        });
    }
}

// A drop, a recent entry from the menu or Ctrl+R over changes no profile
// holds asks first; No keeps the changes, Yes opens. Without changes nothing
// is asked.
TEST(MainWindowRecent, OverUnsavedChangesADropOrARecentProfileAsksFirst) {
    OwnSettings settings;
    TempDir dir;
    const std::string profile = writeProfile(dir.file("gaming.pro"), 70, 4);
    UserSettings::instance().addRecentProfile(profile);
    enum class Way { Drop, Menu, CtrlR };
    const struct {
        const char* what;
        Way way;
        bool changed;
        int answer;
        bool opens;
    } cases[] = {
        {"a drop, No", Way::Drop, true, IDNO, false},
        {"a drop, Yes", Way::Drop, true, IDYES, true},
        {"the menu, No", Way::Menu, true, IDNO, false},
        {"the menu, Yes", Way::Menu, true, IDYES, true},
        {"Ctrl+R, No", Way::CtrlR, true, IDNO, false},
        {"Ctrl+R, Yes", Way::CtrlR, true, IDYES, true},
        {"Ctrl+R, nothing changed", Way::CtrlR, false, IDNO, true},
        {"the menu, nothing changed", Way::Menu, false, IDNO, true},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.prompts.messageAnswers = {c.answer};
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            if (c.changed)
                captureKey(main, Qt::Key_A);
            const Shown before = shown();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(profile))});
            switch (c.way) {
            case Way::Drop:
                EXPECT_TRUE(drop(main, QPoint(600, 300), data)) << c.what;
                break;
            case Way::Menu:
                rightClick(main, kBackground, 0);
                break;
            case Way::CtrlR:
                QTest::keyClick(main.infoPanel(), Qt::Key_R, Qt::ControlModifier);
                break;
            }
            if (c.changed) {
                ASSERT_EQ(run.prompts.messages.size(), 1u) << c.what;
                const auto& question = run.prompts.messages[0];
                EXPECT_EQ(question.text, L"The configuration has changes that are not saved in a "
                                         L"profile. Discard them and open this profile?\n" +
                                             wide(profile))
                    << c.what;
                EXPECT_EQ(question.caption, L"Vanta") << c.what;
                EXPECT_EQ(question.buttons, shell::Buttons::YesNo) << c.what;
            } else {
                EXPECT_TRUE(run.prompts.messages.empty()) << c.what;
            }
            if (c.opens) {
                EXPECT_EQ(shown(), (Shown{0, MODE_SINGLE, wide(profile)})) << c.what;
                EXPECT_EQ(main.windowTitle(), "gaming.pro - Vanta") << c.what;
            } else {
                EXPECT_EQ(shown(), before) << c.what;
                EXPECT_EQ(main.windowTitle(), "Untitled* - Vanta") << c.what;
            }
        });
    }
}

// Every profile opened or saved goes to the top of the list, eight at most;
// a failed open or save adds nothing. The window's context menu lists them
// (right clicks on keys still do nothing); one whose file is gone is reported
// and taken off.
TEST(MainWindowRecent, TheNewestEightAreListedAndAGoneOneIsTakenOff) {
    OwnSettings settings;
    TempDir dir;
    std::vector<std::string> profiles;
    for (int i = 0; i < 10; ++i)
        profiles.push_back(writeProfile(dir.file("p" + std::to_string(i) + ".pro"), 70, 4 + i));
    std::ofstream(dir.file("broken.pro")) << "<VantaCorv><CurrentSettings><KEY";
    ProgramRun run;
    for (const auto& p : profiles)
        run.prompts.fileAnswers.push_back(wide(p));
    run.prompts.fileAnswers.push_back(wide(dir.file("broken.pro")));
    run.prompts.fileAnswers.push_back(wide(dir.file("saved & sound.pro")));
    run.prompts.fileAnswers.push_back(wide(dir.file("no/such/folder.pro")));
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        const auto click = [&](int id) {
            g_model.ignoreClicks = 0;
            QTest::mouseClick(&main, Qt::LeftButton, {}, centreOf(main, id));
        };
        for (std::size_t i = 0; i < profiles.size() + 1; ++i)
            click(layout::mainwin::kOpenButton); // the last one is refused
        click(layout::mainwin::kSaveButton);
        click(layout::mainwin::kSaveButton); // fails
        const std::vector<std::string> newest = {dir.file("saved & sound.pro"),
                                                 profiles[9],
                                                 profiles[8],
                                                 profiles[7],
                                                 profiles[6],
                                                 profiles[5],
                                                 profiles[4],
                                                 profiles[3]};
        EXPECT_EQ(UserSettings::instance().recentProfiles(), newest);

        run.prompts.messages.clear();
        EXPECT_EQ(rightClick(main, keyCentre(main, 1)), std::nullopt) << "on a key";
        EXPECT_EQ(rightClick(main, centreOf(main, layout::mainwin::kSaveButton)), std::nullopt)
            << "on a button";

        std::vector<QString> listed;
        for (const std::string& path : newest) {
            const QFileInfo file(QString::fromStdString(path));
            listed.push_back(file.fileName() + " — " + file.path());
        }
        EXPECT_EQ(rightClick(main, kBackground), listed);
        rightClick(main, kBackground, 3); // the fourth: p7
        EXPECT_EQ(shown(), (Shown{0, MODE_SINGLE, wide(profiles[7])}));
        EXPECT_EQ(g_model.keyHWCode[70][0], 4 + 7);
        EXPECT_EQ(newestRecent(), profiles[7]);

        // p9, now the third, has gone.
        std::filesystem::remove(profiles[9]);
        rightClick(main, kBackground, 2);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].text,
                  L"The profile is no longer there; it was taken off the recent profiles.\n" +
                      wide(profiles[9]));
        EXPECT_EQ(shown(), (Shown{0, MODE_SINGLE, wide(profiles[7])}));
        const std::vector<std::string> left = UserSettings::instance().recentProfiles();
        EXPECT_EQ(left.size(), 7u);
        EXPECT_EQ(std::count(left.begin(), left.end(), profiles[9]), 0);
    });

    // The next start: Ctrl+R opens the newest.
    ProgramRun next;
    next([&](MainDlg& main) {
        QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(shown(), (Shown{0, MODE_SINGLE, wide(profiles[7])}));
    });

    // With no list the menu says so, and so does Ctrl+R, opening nothing.
    OwnSettings empty;
    ProgramRun none;
    none([&](MainDlg& main) {
        g_model.language = "en-US";
        EXPECT_EQ(rightClick(main, kBackground), std::vector<QString>{"(none) (off)"});
        QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(shown(), (Shown{0, 0, L""}));
        ASSERT_EQ(none.prompts.messages.size(), 1u);
        EXPECT_EQ(none.prompts.messages[0].text,
                  L"There is no recent profile yet: profiles you open or save are kept here.");
    });
}

// File names that are not UTF-8 reach the file they name from a drop (its
// URL's bytes) and from the recent profiles, kept as bytes over runs; the
// window writes them out. The file a text conversion would make of such a
// name, here another profile, is never opened.
TEST(MainWindowNames, ADropAndTheRecentProfilesReachTheFileNamedByteForByte) {
    for (const auto& name : testing_support::byteNames()) {
        SCOPED_TRACE(name.what);
        OwnSettings settings;
        TempDir dir;
        const std::string profile = writeProfile(dir.file(name.bytes + ".pro"), 70, 4);
        const std::string other = dir.file(testing_support::replacedName(name.bytes) + ".pro");
        if (other != profile)
            writeProfile(other, 70, 9);
        const QString title = QString::fromStdString(name.shown + ".pro - Vanta");
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            // As a file manager hands it over: the bytes percent-encoded.
            QMimeData data;
            data.setData("text/uri-list",
                         "file://" + QByteArray::fromStdString(profile).toPercentEncoding("/") +
                             "\r\n");
            EXPECT_TRUE(drop(main, QPoint(600, 300), data));
            EXPECT_EQ(g_model.keyMode[70][0], MODE_SINGLE);
            EXPECT_EQ(g_model.keyHWCode[70][0], 4);
            EXPECT_EQ(main.windowTitle(), title);
            EXPECT_EQ(newestRecent(), profile);
            EXPECT_EQ(rightClick(main, kBackground),
                      std::vector<QString>{QString::fromStdString(name.shown + ".pro") + " — " +
                                           QString::fromStdString(dir.path())});
            EXPECT_TRUE(run.prompts.messages.empty());
        });
        // The next start: Ctrl+R opens it from the list kept in the settings.
        ProgramRun next;
        next([&](MainDlg& main) {
            QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
            EXPECT_EQ(g_model.keyHWCode[70][0], 4);
            EXPECT_EQ(main.windowTitle(), title);
            EXPECT_TRUE(next.prompts.messages.empty());
        });
        // Gone, it is reported by its name written out and taken off.
        std::filesystem::remove(profile);
        ProgramRun gone;
        gone([&](MainDlg& main) {
            g_model.language = "en-US";
            QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
            ASSERT_EQ(gone.prompts.messages.size(), 1u);
            EXPECT_EQ(QString::fromStdWString(gone.prompts.messages[0].text),
                      "The profile is no longer there; it was taken off the recent profiles.\n" +
                          QString::fromStdString(dir.file(name.shown + ".pro")));
            EXPECT_EQ(g_model.keyMode[70][0], 0);
            EXPECT_TRUE(UserSettings::instance().recentProfiles().empty());
        });
    }
}

// The file dialog gives names back as text, with U+FFFD for the bytes that
// are not UTF-8. Such a name is refused with a message that names the
// command line; no other file is opened, replaced or made in its place.
TEST(MainWindowNames, ANameTheFileDialogChangedIsRefusedAndNothingElseIsTouched) {
    OwnSettings settings;
    TempDir dir;
    const std::string replacement = "\xef\xbf\xbd";
    const std::string mine = writeProfile(dir.file("mine\xff.pro"), 70, 4);
    std::filesystem::create_directory(dir.file("lat\xe9"));
    const std::string other = dir.file("other\xe9.pro");
    writeProfile(other, 70, 5);
    writeProfile(dir.file("other" + replacement + ".pro"), 70, 9);
    const std::string valid = writeProfile(dir.file("caf\xc3\xa9.pro"), 70, 6);
    const auto entriesBefore = [&] {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.folder()))
            found.emplace_back(entry.path().native(),
                               entry.is_regular_file()
                                   ? testing_support::readFile(entry.path().native())
                                   : std::string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto before = entriesBefore();
    const struct {
        const char* what;
        int button;
        std::string answer; // as the dialog gives it back
    } cases[] = {
        {"open, nothing under the name given back", layout::mainwin::kOpenButton,
         dir.file("mine" + replacement + ".pro")},
        {"open, another profile under the name given back", layout::mainwin::kOpenButton,
         dir.file("other" + replacement + ".pro")},
        {"save over a profile", layout::mainwin::kSaveButton,
         dir.file("mine" + replacement + ".pro")},
        {"save into a folder", layout::mainwin::kSaveButton,
         dir.file("lat" + replacement + "/new.pro")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.prompts.fileAnswers = {wide(c.answer)};
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            QTest::mouseClick(&main, Qt::LeftButton, {}, centreOf(main, c.button));
            ASSERT_EQ(run.prompts.messages.size(), 1u);
            const std::wstring& text = run.prompts.messages[0].text;
            EXPECT_EQ(text.rfind(L"This name cannot be used from the file dialog", 0), 0u)
                << QString::fromStdWString(text).toStdString();
            EXPECT_NE(text.find(L"command line"), std::wstring::npos);
            EXPECT_EQ(g_model.keyMode[70][0], 0);
            EXPECT_TRUE(g_model.profilePath.empty());
        });
        EXPECT_EQ(entriesBefore(), before);
    }
    // A name the dialog gives back as it is opens.
    ProgramRun run;
    run.prompts.fileAnswers = {wide(valid)};
    run([&](MainDlg& main) {
        QTest::mouseClick(&main, Qt::LeftButton, {}, centreOf(main, layout::mainwin::kOpenButton));
        EXPECT_TRUE(run.prompts.messages.empty());
        EXPECT_EQ(g_model.keyHWCode[70][0], 6);
    });
}

// The recent profiles are kept as bytes: any name comes back as it went in,
// alone or among others, and a list an earlier version kept as text is read.
TEST(MainWindowMemory, TheRecentProfilesKeepEveryNameByteForByte) {
    const std::vector<std::string> names = {
        "/tmp/out\xff.pro",         "/tmp/a, b.pro",        "/tmp/\"quoted\".pro",
        "/tmp/back\\slash.pro",     "/tmp/@ByteArray(x)",   "/tmp/line\nbreak.pro",
        "/tmp/trailing space.pro ", "/tmp/caf\xc3\xa9.pro", "/tmp/s\xed\xa0\x80.pro",
    };
    for (const std::string& name : names) {
        OwnSettings settings;
        UserSettings::instance().addRecentProfile(name);
        UserSettings::instance().setStore(QString::fromStdString(settings.file()));
        EXPECT_EQ(UserSettings::instance().recentProfiles(), std::vector<std::string>{name});
    }
    OwnSettings settings;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        UserSettings::instance().addRecentProfile(*it);
    UserSettings::instance().setStore(QString::fromStdString(settings.file()));
    std::vector<std::string> newest(names.begin(), names.begin() + UserSettings::kRecentProfiles);
    EXPECT_EQ(UserSettings::instance().recentProfiles(), newest);

    OwnSettings earlier;
    std::ofstream(earlier.file()) << "[General]\nrecentProfiles=/tmp/a.pro, /tmp/caf\xc3\xa9.pro\n";
    UserSettings::instance().setStore(QString::fromStdString(earlier.file()));
    EXPECT_EQ(UserSettings::instance().recentProfiles(),
              (std::vector<std::string>{"/tmp/a.pro", "/tmp/caf\xc3\xa9.pro"}));
}

TEST(MainWindowMemory, TheLanguageButtonsChoiceIsKeptForTheNextStart) {
    OwnSettings settings;
    ProgramRun run;
    run([&](MainDlg& main) {
        QTest::mouseClick(&main, Qt::LeftButton, {},
                          centreOf(main, layout::mainwin::kLanguageButton));
        EXPECT_EQ(UserSettings::instance().language(), "en-US");
        QTest::mouseClick(&main, Qt::LeftButton, {},
                          centreOf(main, layout::mainwin::kLanguageButton));
        EXPECT_EQ(UserSettings::instance().language(), "zh-CN");
    });
    // In the settings file, where the next start reads it.
    std::ifstream file(settings.file());
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("language=zh-CN"), std::string::npos) << text;
}

} // namespace
