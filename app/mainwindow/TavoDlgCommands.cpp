// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: what a click on each element of its table does.
#include "mainwindow/TavoDlg.h"

#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "mainwindow/ConfigHistory.h"
#include "mainwindow/DocumentTitle.h"
#include "mainwindow/GuideWindow.h"
#include "model/ConfigJudge.h"
#include "model/TavoModel.h"
#include "model/backup/KeyboardComparison.h"
#include "platform/codepage.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "shell/ChosenFile.h"
#include "shell/QtLanguage.h"
#include "shell/ShownNames.h"
#include "shell/TavoApp.h"
#include "shell/TavoDialogProgress.h"
#include "shell/UserSettings.h"
#include "widgets/Bilingual.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <cstdio>

namespace shell {

namespace {

constexpr const wchar_t* kProfileFilter = L"pro(*.pro)|*.pro|All Files(*.*)|*.*||";

using namespace layout::mainwin;

constexpr Bilingual kUnsavedQuestion{L"해당 설정을 저장하지 않고 종료하시겠습니까?",
                                     L"Configuration don't be writted,continue to exit??"};
constexpr Bilingual kSaveQuestion{L"설정한 키를 저장하시겠습니까?",
                                  L"Save configuration file of key??"};
constexpr Bilingual kSaveFailed{L"프로필을 저장하지 못했습니다.",
                                L"The profile could not be saved."};
constexpr Bilingual kOpenFailed{L"프로필을 열지 못했습니다. 현재 설정은 그대로 유지됩니다.",
                                L"The profile could not be opened. The current settings are kept."};

const Bilingual kOpenedWithFindings{
    L"프로필을 열었습니다. 다음 값은 키보드가 담을 수 없어 고치기 전에는 기록되지 않거나, 열 때 "
    L"바뀌었습니다:",
    L"The profile was opened. The keyboard cannot hold these values, which will not be written "
    L"until they are changed, or they were changed on opening:"};
const Bilingual kKeysNotWritten{
    L"키 설정을 기록하지 않았습니다. 키보드가 담을 수 없는 값이 있습니다. 먼저 고치세요:",
    L"The key settings were not written: the keyboard cannot hold these values. Change them "
    L"first:"};
constexpr Bilingual kShowKeyLabels{L"키 라벨 표시", L"Show key labels"};
constexpr Bilingual kCompareCommand{L"키보드와 비교", L"Compare with keyboard"};
const Bilingual kCompareSame{L"키보드에 화면의 설정이 그대로 들어 있습니다.",
                             L"The keyboard holds the configuration shown."};
const Bilingual kCompareDiffers{
    L"키보드에 화면과 다른 설정이 들어 있습니다. 키보드 그림에 빨간 표시가 된 키입니다:",
    L"The keyboard holds something other than the configuration shown, for the keys marked "
    L"red on the keyboard picture:"};
const Bilingual kShownSide{L"화면", L"shown"};
const Bilingual kNoHelp{L"도움말 파일을 찾지 못했습니다. 찾아본 곳:",
                        L"The help file was not found. Looked for:"};
const Bilingual kHelpNotOpened{L"도움말을 열 프로그램을 찾지 못했습니다 (xdg-open):",
                               L"No program was found to open the help (xdg-open):"};

// Findings a message lists; the rest are counted.
constexpr std::size_t kFindingLines = 20;

std::wstring findingsMessage(const Bilingual& what, const std::vector<ConfigFinding>& findings) {
    return what.in(g_model.language) + L"\n" +
           FindingLines(findings, g_model.language, kFindingLines);
}

// "<what happened>\n<file>: <why>".
std::wstring fileMessage(const Bilingual& what, const std::wstring& path) {
    return what.in(g_model.language) + L"\n" + platform::shownText(path) + L": " +
           g_model.profileError;
}

} // namespace

std::wstring CTavoDlg::caption() const {
    return platform::utf8ToWide(g_model.traits().name);
}

void CTavoDlg::invalidateAll() {
    update();
    showDocumentTitle();
}

void CTavoDlg::onCommand(int id) {
    // The release that closed the profile-open dialog must not act here.
    if (g_model.ignoreClicks)
        return;
    switch (id) {
    case kLanguageButton:
        toggleLanguage();
        break;
    case kReadCountersButton:
        runReadCounters();
        break;
    case kHelpButton:
        openHelp();
        break;
    case kHideButton:
        hideInTray();
        break;
    case kExitButton:
        exitProgram();
        break;
    case kSaveButton:
        saveProfile();
        break;
    case kOpenButton:
        openProfile();
        break;
    case kClearButton: {
        const ConfigState before = ConfigState::of(g_model);
        g_model.ResetKeySettings();
        g_model.settleNotWritten();
        history_->record(ConfigHistory::clearStep(g_model.language), before);
        invalidateAll();
        break;
    }
    case kWriteKeysButton:
        runWriteKeys();
        break;
    case kBacklightButton: {
        const ConfigState before = ConfigState::of(g_model);
        openBacklightSettings();
        history_->record(ConfigHistory::backlightStep(g_model.language), before);
        invalidateAll();
        break;
    }
    case kReadAllButton:
        runReadAll();
        break;
    case kFirmwareButton:
        if (!refuseWithoutKeyboard(app_))
            openFirmwareUpdate();
        break;
    case kLayerSwitch:
        toggleLayer();
        break;
    default:
        for (const auto& e : elements_)
            if (e.id == id && e.keyIndex > 0) {
                openKey(e.keyIndex);
                break;
            }
        break;
    }
    // The windows a command opened may have changed the configuration.
    invalidateAll();
}

void CTavoDlg::toggleLanguage() {
    for (auto& e : elements_) {
        if (e.id != kLanguageButton)
            continue;
        e.selected = !e.selected;
        g_model.language = e.selected ? "en-US" : "zh-CN";
    }
    applyQtLanguage(g_model.language);
    // The windows open beside this one (the press counts) follow at once.
    QEvent changed(QEvent::LanguageChange);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow())
            QCoreApplication::sendEvent(child, &changed);
    // The next start begins in the language chosen last.
    UserSettings::instance().setLanguage(QString::fromStdString(g_model.language));
    invalidateAll();
}

void CTavoDlg::toggleLayer() {
    g_model.currentLayer = 1 - g_model.currentLayer;
    for (auto& e : elements_)
        if (e.id == kLayerSwitch)
            e.selected = !e.selected;
    invalidateAll();
}

void CTavoDlg::openHelp() {
    // The compiled help beside the program, else the HTML guide installed
    // with it, each with the desktop's program; failing that the guide in
    // a window of our own.
    const QString folder = app_.programFolder();
    const QString chm = folder + QStringLiteral("/VantaCorv.chm");
    const QString guide = folder + QStringLiteral("/help/index.html");
    const QString found = QFileInfo::exists(chm)     ? chm
                          : QFileInfo::exists(guide) ? guide
                                                     : QString();
    if (found.isEmpty()) {
        app_.prompts().message(kNoHelp.in(g_model.language) + L"\n" + chm.toStdWString() + L"\n" +
                                   guide.toStdWString(),
                               Buttons::Ok, Icon::Warning);
        return;
    }
    if (app_.prompts().openDocument(found.toStdWString()))
        return;
    if (!QFileInfo::exists(guide)) {
        app_.prompts().message(kHelpNotOpened.in(g_model.language) + L"\n" + found.toStdWString(),
                               Buttons::Ok, Icon::Warning);
        return;
    }
    if (!guide_)
        guide_ = new GuideWindow(guide, g_model.language, this);
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
}

void CTavoDlg::hideInTray() {
    if (!trayAvailable()) {
        showMinimized();
        return;
    }
    showTrayIcon(true);
    hide();
}

bool CTavoDlg::askAndSave() {
    FileRequest request;
    request.save = true;
    request.filter = kProfileFilter;
    request.defaultExtension = L"pro";
    const auto path = chosenFile(app_.prompts(), request, g_model.language);
    bool saved = path.has_value();
    if (path && !g_model.SaveProfile(*path)) {
        app_.prompts().message(fileMessage(kSaveFailed, *path), Buttons::Ok, Icon::Error);
        saved = false;
    }
    if (saved)
        rememberProfile(*path);
    invalidateAll();
    return saved;
}

void CTavoDlg::saveProfile() {
    askAndSave();
}

void CTavoDlg::openProfile() {
    FileRequest request;
    request.filter = kProfileFilter;
    request.defaultExtension = L"pro";
    if (const auto path = chosenFile(app_.prompts(), request, g_model.language))
        openProfileFile(*path);
    invalidateAll();
    g_model.ignoreClicks = 1;
    clickBlock_->start();
}

bool CTavoDlg::openProfileFile(const std::wstring& path) {
    // A refused file leaves the configuration on screen as it was; an opened
    // one is not on the keyboard yet.
    const ConfigState before = ConfigState::of(g_model);
    if (!g_model.LoadProfile(path)) {
        app_.prompts().message(fileMessage(kOpenFailed, path), Buttons::Ok, Icon::Warning);
        return false;
    }
    g_model.settleNotWritten();
    history_->record(
        ConfigHistory::openStep(QString::fromStdWString(shownFileName(path)), g_model.language),
        before);
    rememberProfile(path);
    // Opened whatever its values: what the keyboard cannot hold is named
    // now, and WriteKeys refuses it until it is changed.
    const auto findings = JudgeConfiguration(g_model);
    if (findings.empty())
        return true;
    const std::wstring text = findingsMessage(kOpenedWithFindings, findings);
    // A screenshot run waits on nobody, and the profile did open: it says so
    // on standard error without failing the run.
    if (!app_.screenshotPath.empty())
        std::fprintf(stderr, "%s: %s\n", platform::wideToUtf8(platform::shownText(path)).c_str(),
                     platform::wideToUtf8(text).c_str());
    else
        app_.prompts().message(text, Buttons::Ok, Icon::Warning);
    return true;
}

void CTavoDlg::exitProgram() {
    MessageRequest question;
    question.caption = caption();
    question.buttons = Buttons::YesNo;
    question.icon = Icon::Question;
    // Only Yes goes on: No, Esc and the box's close keep the program.
    if (g_model.keysNotWritten || g_model.coloursNotWritten) {
        question.text = kUnsavedQuestion.in(g_model.language);
        if (app_.prompts().message(question) != IDYES)
            return;
    }
    // Saving is offered only for changes the profile last opened or saved
    // does not hold (the title's mark): asking after a save, or with nothing
    // changed, teaches the user to answer without reading. A save that
    // failed or whose file dialog was cancelled keeps the program open, so
    // that the configuration is not lost with it.
    if (g_model.differsFromProfile() && !offerToSave())
        return;
    endProgram(QDialog::Accepted);
}

bool CTavoDlg::offerToSave() {
    MessageRequest question;
    question.caption = caption();
    question.buttons = Buttons::YesNo;
    question.icon = Icon::Question;
    question.text = kSaveQuestion.in(g_model.language);
    // Only an explicit No leaves the configuration unsaved; Esc or the box's
    // close is "back to the program".
    switch (app_.prompts().message(question)) {
    case IDYES:
        return askAndSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CTavoDlg::reject() {
    exitProgram();
}

void CTavoDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_R)) {
        event->accept();
        openRecentProfile(0);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

void CTavoDlg::runWriteKeys() {
    // Refused before anything is sent: the keyboard would store other values.
    if (const auto findings = JudgeKeys(g_model); !findings.empty()) {
        app_.prompts().message(findingsMessage(kKeysNotWritten, findings), Buttons::Ok,
                               Icon::Warning);
        return;
    }
    std::shared_ptr<const DeviceDelivery> delivery;
    switch (runDeviceOperation(app_, OP_WRITE_KEYS, this, &delivery)) {
    case DeviceOpOutcome::Done:
        g_model.keyboardTookKeysWrite();
        app_.prompts().message(L"OK!!");
        break;
    case DeviceOpOutcome::Failed:
        keyboardAfterFailedWrite(OP_WRITE_KEYS, delivery);
        break;
    default:
        break;
    }
    invalidateAll();
}

void CTavoDlg::runReadAll() {
    const ConfigState before = ConfigState::of(g_model);
    if (runDeviceOperation(app_, OP_READ_ALL, this) == DeviceOpOutcome::Done) {
        // The configuration is now what the keyboard holds, and the marks
        // say so (the read set what it holds).
        history_->record(ConfigHistory::readStep(g_model.language), before);
        app_.prompts().message(L"OK!");
    }
    invalidateAll();
}

void CTavoDlg::compareWithKeyboard() {
    std::shared_ptr<const DeviceDelivery> delivery;
    if (runDeviceOperation(app_, OP_COMPARE, this, &delivery) != DeviceOpOutcome::Done ||
        !delivery) {
        invalidateAll();
        return;
    }
    // The read is compared, never taken in: the configuration stays as shown.
    ConfigImage shown = KeysImageOf(g_model);
    if (g_model.traits().backlight)
        AddColoursOf(g_model, shown);
    const KeyboardDifferences found = CompareImages(shown, ImageOfRead(g_model, delivery->held));
    // What was read is what the keyboard holds: the not-written marks follow
    // it as the comparison's red marks do.
    g_model.keyboardHoldsRead(delivery->held);
    g_model.keyboardHeldOtherwise(found);
    invalidateAll();
    const auto& lang = g_model.language;
    if (found.none()) {
        app_.prompts().message(kCompareSame.in(lang), Buttons::Ok, Icon::Information);
        return;
    }
    app_.prompts().message(kCompareDiffers.in(lang) + L"\n" +
                               DifferenceText(found, lang, kShownSide.in(lang), kFindingLines),
                           Buttons::Ok, Icon::Warning);
}

void CTavoDlg::runReadCounters() {
    if (runDeviceOperation(app_, OP_READ_COUNTERS, this) == DeviceOpOutcome::Done) {
        app_.prompts().message(L"OK!");
        // Then the counts as a picture, in a window beside this one.
        openPressCounts();
    }
    invalidateAll();
}

void CTavoDlg::openKey(int keyIndex) {
    g_model.currentKey = keyIndex;
    const ConfigState before = ConfigState::of(g_model);
    if (openKeyEditor() == IDOK) {
        g_model.settleNotWritten();
        history_->record(ConfigHistory::keyStep(keyIndex, g_model.currentLayer, g_model.language),
                         before);
    }
    invalidateAll();
}

void CTavoDlg::undoStep() {
    // Not while a transfer holds the model.
    if (!g_model.deviceOperationRunning())
        history_->undo();
}

void CTavoDlg::redoStep() {
    if (!g_model.deviceOperationRunning())
        history_->redo();
}

void CTavoDlg::contextMenuEvent(QContextMenuEvent* event) {
    // A right click on a key or a button does what it always did: nothing.
    if (event->reason() == QContextMenuEvent::Mouse && elementAt(event->pos()) >= 0)
        return;
    QMenu menu(this);
    const auto& lang = g_model.language;
    QAction* undo = menu.addAction(
        history_->canUndo() ? menuEntry(history_->undoText())
                            : QString::fromStdWString(Bilingual{L"실행 취소", L"Undo"}.in(lang)));
    undo->setShortcut(QKeySequence::Undo);
    undo->setEnabled(history_->canUndo());
    connect(undo, &QAction::triggered, this, &CTavoDlg::undoStep);
    QAction* redo = menu.addAction(
        history_->canRedo() ? menuEntry(history_->redoText())
                            : QString::fromStdWString(Bilingual{L"다시 실행", L"Redo"}.in(lang)));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setEnabled(history_->canRedo());
    connect(redo, &QAction::triggered, this, &CTavoDlg::redoStep);
    menu.addSeparator();
    QAction* compare = menu.addAction(QString::fromStdWString(kCompareCommand.in(lang)));
    compare->setEnabled(!app_.keyboardGone());
    connect(compare, &QAction::triggered, this, &CTavoDlg::compareWithKeyboard);
    menu.addSeparator();
    addRecentProfiles(menu);
    menu.addSeparator();
    QAction* labels = menu.addAction(QString::fromStdWString(kShowKeyLabels.in(lang)));
    labels->setCheckable(true);
    labels->setChecked(keycapLabels_);
    connect(labels, &QAction::toggled, this, &CTavoDlg::setKeycapLabels);
    menu.exec(event->globalPos());
}

// The windows the commands open, each modal over this one.
int CTavoDlg::openWindow(WindowFamilies::Open open) {
    return open ? open(app_, this) : IDCANCEL;
}

int CTavoDlg::openKeyEditor() {
    return openWindow(app_.windows().keyEditor);
}

int CTavoDlg::openBacklightSettings() {
    return openWindow(app_.windows().backlightSettings);
}

int CTavoDlg::openFirmwareUpdate() {
    return openWindow(app_.windows().firmwareUpdate);
}

QWidget* CTavoDlg::openPressCounts() {
    const WindowFamilies::Show show = app_.windows().pressCounts;
    return show ? show(app_, this) : nullptr;
}

} // namespace shell
