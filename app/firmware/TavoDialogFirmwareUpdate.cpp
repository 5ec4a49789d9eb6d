// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/TavoDialogFirmwareUpdate.h"

#include "firmware/FirmwareWorker.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "model/DeviceGuard.h"
#include "model/TavoModel.h"
#include "model/firmware/FirmwareFile.h"
#include "model/firmware/FirmwareKeep.h"
#include "platform/codepage.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "shell/ChosenFile.h"
#include "shell/ProgressTexts.h"
#include "shell/ProgressWorker.h"
#include "shell/ShownNames.h"
#include "shell/TavoApp.h"
#include "widgets/Bilingual.h"
#include "widgets/TextFit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <cwchar>
#include <utility>

namespace shell {

namespace {

using layout::SkinImage;

using namespace layout::firmwarewin;

constexpr const wchar_t* kFilter = L"bin(*.bin)|*.bin||";
// Buffer size in wide characters for the version text; the shown text stops at the first null
// within it.
constexpr int kVersionChars = 64;

const Bilingual kVersionFailed{L"키보드 버전 읽기 실패",
                               L"Failed on reading keyboard version infomation"};
// %1 the line, %2 the reason.
const Bilingual kBadImage{
    L"키보드가 받지 않는 펌웨어 파일입니다. %1번째 줄: %2. 키보드에 아무것도 보내지 않았습니다.",
    L"The keyboard does not take this firmware file. Line %1: %2. Nothing was sent to the "
    L"keyboard."};

// After the backup could not be taken (keepingText says why).
const Bilingual kUpdateWithoutBackup{
    L"설정을 보관하지 않고 펌웨어를 업데이트할까요? 업데이트로 키보드의 설정이 지워질 수 "
    L"있습니다.",
    L"Update the firmware without keeping the configuration? The update may wipe the keyboard's "
    L"configuration."};

// Labels here keep fixed colours and are always centred; the colour key is looked up for the
// current device type.
SkinnedDialog::Style firmwareStyle() {
    SkinnedDialog::Style style;
    style.colourKey = layout::windowInfo(layout::Window::Firmware, g_model.deviceType).colourKey;
    style.labels.fixedColours = true;
    style.labels.alwaysCentred = true;
    return style;
}

std::wstring widen(const char* text) {
    return platform::utf8ToWide(text);
}

// Read-only, frameless fields at fixed client positions, named "edit" followed by the id.
QLineEdit* displayEdit(QWidget* parent, int id, QRect place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setGeometry(place);
    return edit;
}

} // namespace

CTavoDialogFirmwareUpdate::CTavoDialogFirmwareUpdate(CTavoApp& app, QWidget* owner)
    : SkinnedDialog(app.fonts(), firmwareStyle(), owner), app_(app),
      versionEdit_(displayEdit(this, kEditVersion, QRect(44, 78, 162, 18))),
      pathEdit_(displayEdit(this, kEditPath, QRect(112, 116, 143, 19))) {
    auto image = [&app](SkinImage role) -> SkinImageSource {
        return [&app, role] { return app.skinImage(role); };
    };
    setSkin({image(SkinImage::FirmwareBackground), image(SkinImage::FirmwareHover),
             image(SkinImage::FirmwareSelected)});
    elements_ = layout::firmwareElements();
    nameElement(layout::firmwarewin::kCloseButton, kCloseName);
    setTitleFromLabel(layout::firmwarewin::kTitleLabel,
                      QString::fromLatin1(g_model.traits().name) + QStringLiteral(" - "));
    addEdit(versionEdit_, true);
    addEdit(pathEdit_, true);
}

// A worker still running when the window goes (it was never ended) posts to
// a handle that is gone; the program waits for it before closing the keyboard.
CTavoDialogFirmwareUpdate::~CTavoDialogFirmwareUpdate() = default;

void CTavoDialogFirmwareUpdate::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    // OnInitDialog runs on the first show only; later shows change nothing.
    if (initialised_)
        return;
    initialised_ = true;
    OnInitDialog();
}

void CTavoDialogFirmwareUpdate::OnInitDialog() {
    m_idle = 1;
    m_percent = 0;
    // g_model keeps this window's handle as its progress window.
    g_model.progressWindow = hwnd();
}

// Update is not guarded here because startDownload refuses on its own while a download runs.
void CTavoDialogFirmwareUpdate::onCommand(int id) {
    switch (id) {
    case kCloseButton:
    case kCancelButton:
        // The window stays while its download runs.
        if (!downloading())
            endWindow(QDialog::Rejected);
        break;
    case kReadVersionButton:
        if (!downloading())
            readVersion();
        break;
    case kChooseFileButton:
        if (!downloading())
            chooseFile();
        break;
    case kUpdateButton:
        startDownload();
        break;
    default:
        break;
    }
}

void CTavoDialogFirmwareUpdate::endWindow(int result) {
    m_idle = 1;
    m_percent = 0;
    done(result);
}

// The claim is held on the UI thread for the whole read and released on return; if a worker or
// other operation holds the device, the busy message is shown instead.
void CTavoDialogFirmwareUpdate::readVersion() {
    // The version read is a device operation of its own.
    DeviceOperationGuard claim(g_model);
    if (!claim.owns()) {
        app_.prompts().message(deviceBusyText(g_model.language), Buttons::Ok, Icon::Warning);
        return;
    }
    wchar_t version[kVersionChars] = {};
    g_model.device.reopenIfStale();
    if (!g_model.device.ReadKeyboardVersion(version)) {
        app_.prompts().message(kVersionFailed.in(g_model.language));
        return;
    }
    // The keyboard's own text, shown as the command line shows it.
    versionEdit_->setText(shownName(std::wstring(version, wcsnlen(version, kVersionChars))));
}

// The caption is the model's name converted from UTF-8.
void CTavoDialogFirmwareUpdate::warn(const std::wstring& text) {
    MessageRequest request;
    request.text = text;
    request.caption = widen(g_model.traits().name);
    request.icon = Icon::Warning;
    app_.prompts().message(request);
}

void CTavoDialogFirmwareUpdate::chooseFile() {
    FileRequest request;
    request.filter = kFilter;
    request.defaultExtension = L"bin";
    const auto path = chosenFile(app_.prompts(), request, g_model.language);
    if (!path)
        return;
    const hwi::FirmwareNames& accepted = g_model.traits().firmware;
    // fileName_ is replaced before the prefix check, so a refused file leaves the old path and
    // field but the refused name.
    fileName_ = firmware::fileNameOf(*path);
    if (!firmware::nameMatches(std::wstring_view(fileName_), accepted.choosePrefix)) {
        warn(widen(accepted.mismatchText));
        return;
    }
    filePath_ = *path;
    pathEdit_->setText(QString::fromStdWString(platform::shownText(filePath_)));
    // Choosing a file again is what lifts the block a CannotOpen result leaves, since OnDeviceDone
    // does not reset m_idle in that case.
    m_idle = 1;
}

void CTavoDialogFirmwareUpdate::startDownload() {
    // This checks downloadPrefix, which may differ from the choosePrefix the chooser tested.
    if (!firmware::nameMatches(std::wstring_view(fileName_),
                               g_model.traits().firmware.downloadPrefix)) {
        warn(widen(firmware::kDoesNotMatch));
        return;
    }
    // A download runs, or the last one could not open its file.
    if (m_idle == 0 || downloading())
        return;
    // The first attempt always asks for a backup; only offerUpdateWithoutBackup starts a worker
    // with keep false.
    startWorker(true);
}

void CTavoDialogFirmwareUpdate::startWorker(bool keep) {
    // The claim is moved into the worker, so the device stays claimed until the worker releases
    // it; when the claim fails, nothing has changed.
    DeviceOperationGuard claim(g_model);
    if (!claim.owns()) {
        app_.prompts().message(deviceBusyText(g_model.language), Buttons::Ok, Icon::Warning);
        return;
    }
    m_idle = 0;
    g_model.firmwarePath = filePath_;
    // A fresh KeepingEnd for each run, shared with the worker and read here only after the join in
    // OnDeviceDone.
    kept_ = std::make_shared<firmware::KeepingEnd>();
    worker_ = startFirmwareWorker(filePath_, hwnd(), std::move(claim), keep, kept_);
    // The bar starts at 1 before the first progress post arrives.
    m_percent = 1;
    update();
}

void CTavoDialogFirmwareUpdate::onPostedMessage(const platform::PostedMessage& message) {
    if (message.message == platform::UM_DEVICE_PROGRESS)
        OnDeviceProgress(message.wParam);
    else if (message.message == platform::UM_DEVICE_DONE)
        OnDeviceDone(message.wParam, message.lParam);
}

void CTavoDialogFirmwareUpdate::OnDeviceProgress(std::uintptr_t step) {
    // percentForStep turns the library's step into the bar value; m_idle 0 keeps Update blocked.
    m_percent = percentForStep(step);
    m_idle = 0;
    // After the last line the worker waits for the keyboard's restart.
    if (downloading() && step >= static_cast<std::uintptr_t>(kLastStep))
        confirming_ = true;
    // Only the full-width bar rect is repainted.
    update(kBarLeft, kBarTop, kBarWidthAt100, kBarHeight);
}

void CTavoDialogFirmwareUpdate::OnDeviceDone(std::uintptr_t result, std::intptr_t detail) {
    // Only the worker's own completion ends a download.
    if (!downloading())
        return;
    // It has posted its last message and is only returning; what it filled
    // in is ours from here.
    joinDeviceWorker(*std::exchange(worker_, std::nullopt));
    confirming_ = false;

    const std::string& language = g_model.language;
    // Results that end a download proper set m_idle to 1 and report through tellDownloadEnd.
    // CannotOpen leaves m_idle at 0, so Update stays blocked until a file is chosen again.
    switch (static_cast<FirmwareResult>(result)) {
    case FirmwareResult::Downloaded:
    case FirmwareResult::Failed:
    case FirmwareResult::NotConfirmed:
    case FirmwareResult::CutShort:
    case FirmwareResult::OldVersion:
        m_idle = 1;
        tellDownloadEnd(static_cast<FirmwareResult>(result));
        break;
    case FirmwareResult::NotKept:
        m_idle = 1;
        m_percent = 0;
        update();
        // A window being ended asks nothing more.
        if (pendingEnd_)
            app_.prompts().message(firmware::keepingText(*kept_, language), Buttons::Ok,
                                   Icon::Warning);
        else
            offerUpdateWithoutBackup();
        break;
    case FirmwareResult::CannotOpen:
        app_.prompts().message(firmware::kCannotOpen.in(language));
        break;
    case FirmwareResult::BadImage:
        m_idle = 1;
        app_.prompts().message(QString::fromStdWString(kBadImage.in(language))
                                   .arg(static_cast<qlonglong>(badLineOf(detail)))
                                   .arg(QString::fromStdWString(
                                       firmware::imageFaultText(faultOf(detail)).in(language)))
                                   .toStdWString());
        break;
    }
    update();
    // A done request held during the download is carried out now that the worker has been joined.
    if (const auto end = std::exchange(pendingEnd_, std::nullopt))
        done(*end);
}

void CTavoDialogFirmwareUpdate::tellDownloadEnd(FirmwareResult result) {
    const std::string& language = g_model.language;
    const firmware::KeepingEnd& kept = *kept_;
    std::wstring text;
    Icon icon = Icon::None;
    switch (result) {
    case FirmwareResult::Downloaded:
        text = firmware::kDownloaded.in(language);
        // The firmware is in, but the keys or colours the user had are not
        // known to be: that is no success.
        if (kept.kept == firmware::Kept::RestoreFailed || kept.kept == firmware::Kept::CheckFailed)
            icon = Icon::Error;
        break;
    case FirmwareResult::NotConfirmed:
        text = firmware::kNotConfirmed.in(language);
        break;
    case FirmwareResult::OldVersion:
        text = firmware::kOldVersion.in(language);
        break;
    case FirmwareResult::CutShort:
        text = firmware::kDownloadFailed.in(language) + L"\n" + firmware::kCutShort.in(language);
        break;
    default:
        text = firmware::kDownloadFailed.in(language);
        break;
    }
    // The account of the backup follows after a blank line whenever keepingText has one.
    if (const std::wstring about = firmware::keepingText(kept, language); !about.empty())
        text += L"\n\n" + about;
    app_.prompts().message(text, Buttons::Ok, icon);
}

void CTavoDialogFirmwareUpdate::offerUpdateWithoutBackup() {
    const std::string& language = g_model.language;
    const std::wstring text =
        firmware::keepingText(*kept_, language) + L"\n\n" + kUpdateWithoutBackup.in(language);
    // Any answer but Yes leaves the window idle with the bar at 0.
    if (app_.prompts().message(text, Buttons::YesNo, Icon::Question) != IDYES)
        return;
    // Ended while the question was up: the keyboard may be gone.
    if (!isVisible())
        return;
    startWorker(false);
}

// While downloading, the result is only stored, and a later request overwrites an earlier one;
// OnDeviceDone calls done again once the worker is joined.
void CTavoDialogFirmwareUpdate::done(int result) {
    if (downloading()) {
        pendingEnd_ = result;
        return;
    }
    SkinnedDialog::done(result);
}

void CTavoDialogFirmwareUpdate::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // During a download these keys are swallowed so nothing ends or activates; at other times
        // they reach SkinnedDialog.
        if (downloading()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    SkinnedDialog::keyPressEvent(event);
}

void CTavoDialogFirmwareUpdate::closeEvent(QCloseEvent* event) {
    // The window cannot be closed while its download runs.
    if (downloading()) {
        event->ignore();
        return;
    }
    SkinnedDialog::closeEvent(event);
}

void CTavoDialogFirmwareUpdate::paintAdditions(QPainter& painter) {
    // barWidth turns m_percent into pixels; the selected picture is copied only over that width.
    const QRect bar(kBarLeft, kBarTop, barWidth(m_percent), kBarHeight);
    copyRect(painter, images_.selected, bar);
    // confirming_ is set once the last step is reached and cleared only when the worker's
    // completion arrives.
    if (!confirming_)
        return;
    // The full bar alone would read as done.
    painter.setPen(Qt::white);
    const QRect bar100(kBarLeft, kBarTop, kBarWidthAt100, kBarHeight);
    const QString text = QString::fromStdWString(firmware::kWaitingForRestart.in(g_model.language));
    drawFittedText(painter, bar100,
                   fitText(text, bar100, painter.font(), Qt::AlignCenter | Qt::TextSingleLine), 0,
                   text);
}

int runFirmwareUpdate(CTavoApp& app, QWidget* parent) {
    CTavoDialogFirmwareUpdate dialog(app, parent);
    // Returns what exec gives, the result passed to done.
    return dialog.exec();
}

} // namespace shell
