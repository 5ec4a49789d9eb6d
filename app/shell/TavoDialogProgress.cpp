// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TavoDialogProgress.h"

#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "model/TavoModel.h"
#include "shell/CancelledWriteReport.h"
#include "shell/ProgressTexts.h"
#include "shell/ProgressWorker.h"
#include "shell/TavoApp.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace shell {

namespace {

using layout::SkinImage;

// Interval, in milliseconds, of the timer OnInitDialog starts on the first show.
constexpr int kTimerMs = 1000;
// Far above any step a transfer posts; keeps the arithmetic in range.
constexpr std::uintptr_t kLargestStep = 1u << 20;

// Takes the colour key from the progress window's layout for the model's current device type.
// Labels keep fixed colours and are always centred.
SkinnedDialog::Style progressStyle() {
    SkinnedDialog::Style style;
    style.colourKey = layout::windowInfo(layout::Window::Progress, g_model.deviceType).colourKey;
    style.labels.fixedColours = true;
    style.labels.alwaysCentred = true;
    return style;
}

} // namespace

CTavoDialogProgress::CTavoDialogProgress(CTavoApp& app, QWidget* owner)
    : SkinnedDialog(app.fonts(), progressStyle(), owner), app_(app) {
    // Each role becomes a callable that asks app for the image view when it is invoked, instead of
    // taking a view here.
    auto image = [&app](SkinImage role) -> SkinImageSource {
        return [&app, role] { return app.skinImage(role); };
    };
    setSkin({image(SkinImage::ProgressBackground), image(SkinImage::ProgressHover),
             image(SkinImage::ProgressSelected)});
    elements_ = layout::progressElements();
    nameElement(layout::progresswin::kCloseButton, kCloseName);
}

CTavoDialogProgress::~CTavoDialogProgress() = default;

// emplace replaces any claim given earlier.
void CTavoDialogProgress::setDeviceClaim(DeviceOperationGuard claim) {
    claim_.emplace(std::move(claim));
}

void CTavoDialogProgress::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    // A window shown again keeps its worker: OnInitDialog runs only on the first show.
    if (initialised_)
        return;
    initialised_ = true;
    OnInitDialog();
}

void CTavoDialogProgress::OnInitDialog() {
    m_percent = 1;
    const HWND window = hwnd();
    g_model.progressWindow = window;
    timerId_ = startTimer(kTimerMs);

    // With no claim given, or one that no longer owns the keyboard, the window tries to take its
    // own from the model.
    if (!claim_ || !claim_->owns())
        claim_.emplace(g_model);
    if (!claim_->owns()) {
        // Another operation still uses the keyboard: no worker.
        refused_ = true;
        claim_.reset();
        // Queued so that the window ends from the event loop, after the show in progress has
        // finished.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    delivery_ = std::make_shared<DeviceDelivery>();
    route_ = std::make_shared<CompletionRoute>(window);
    // The worker receives the claim and holds it. The delivery and the route are shared with it,
    // so the worker fills and reports through the same objects this window reads.
    worker_ = startDeviceWorker(m_mode, window, std::move(*claim_), delivery_, route_);
    // Drops the guard that was moved from, so claim_ is empty while the worker runs.
    claim_.reset();
}

void CTavoDialogProgress::onPostedMessage(const platform::PostedMessage& message) {
    if (message.message == platform::UM_DEVICE_PROGRESS)
        OnDeviceProgress(message.wParam);
    else if (message.message == platform::UM_DEVICE_DONE)
        OnDeviceDone(message.wParam);
}

void CTavoDialogProgress::OnDeviceProgress(std::uintptr_t step) {
    // Worked example: in OP_WRITE_LIGHT, step 150 gives 150 × 200 / 150 = 200 %, which barWidth
    // turns into 580 pixels.
    m_percent = percentForStep(m_mode, static_cast<int>(std::min(step, kLargestStep)));
    update();
}

// A result of 0 means success. Only then is the read moved into the model. The read is cleared in
// every case, so delivery() hands back only the held data and the differences.
void CTavoDialogProgress::OnDeviceDone(std::uintptr_t result) {
    finished_ = true;
    failedStep_ = result;
    // The worker filled delivery_ before it posted this and does not touch it
    // again.
    if (result == 0 && delivery_)
        g_model.applyDeviceRead(std::move(delivery_->read));
    if (delivery_)
        delivery_->read = {};
    accept();
}

void CTavoDialogProgress::onCommand(int id) {
    if (id == layout::progresswin::kCloseButton || id == layout::progresswin::kCancelButton)
        cancel();
}

// A finished operation, or a read, only resets the bar and rejects. An unfinished write has its
// completion sent on to the program's report, which follows the same delivery.
void CTavoDialogProgress::cancel() {
    m_percent = 0;
    // A read is thrown away; a write runs to its end, and the user is told
    // how it ended once it has.
    const bool writes = m_mode == OP_WRITE_KEYS || m_mode == OP_WRITE_LIGHT;
    if (route_ && !finished_ && writes) {
        CancelledWriteReport& report = app_.cancelledWrites();
        route_->redirect(report.handle(), report.follow(delivery_));
    }
    reject();
}

void CTavoDialogProgress::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the worker's completion ends the window as finished.
        event->accept();
        return;
    default:
        SkinnedDialog::keyPressEvent(event);
    }
}

void CTavoDialogProgress::paintAdditions(QPainter& painter) {
    // Worked example: at 50 %, a strip 145 pixels wide is copied from the selected image at the
    // bar's place.
    copyRect(painter, images_.selected, QRect(kBarLeft, kBarTop, barWidth(m_percent), kBarHeight));
}

// The claim is taken here, before any window is built, so a busy keyboard is reported without
// showing one. The window can still refuse if the claim stopped owning by the time it is shown.
DeviceOpOutcome runDeviceOperation(CTavoApp& app, DeviceOp op, QWidget* owner,
                                   std::shared_ptr<const DeviceDelivery>* delivered) {
    if (refuseWithoutKeyboard(app))
        return DeviceOpOutcome::NoKeyboard;
    DeviceOperationGuard claim(g_model);
    if (!claim.owns()) {
        app.prompts().message(deviceBusyText(g_model.language), Buttons::Ok, Icon::Warning);
        return DeviceOpOutcome::Busy;
    }

    CTavoDialogProgress dialog(app, owner);
    dialog.m_mode = op;
    dialog.setDeviceClaim(std::move(claim));
    dialog.exec();

    if (dialog.refused()) {
        app.prompts().message(deviceBusyText(g_model.language), Buttons::Ok, Icon::Warning);
        return DeviceOpOutcome::Busy;
    }
    // Closed by the user: the worker runs on and is joined later.
    if (!dialog.finished())
        return DeviceOpOutcome::Cancelled;
    // It has posted its last message and is only returning.
    if (const auto worker = dialog.worker())
        joinDeviceWorker(*worker);

    const auto delivery = dialog.delivery();
    if (delivered)
        *delivered = delivery;
    // A failedStep of 0 arrives here as DeviceStep::None.
    const auto failed = static_cast<DeviceStep>(dialog.failedStep());
    if (failed == DeviceStep::None)
        return DeviceOpOutcome::Done;
    // With no delivery, an empty set of differences still gives the model and the message
    // something to read.
    const KeyboardDifferences none;
    const KeyboardDifferences& found = delivery ? delivery->differences : none;
    if (failed == DeviceStep::WriteKeysDiffers || failed == DeviceStep::WriteLightDiffers)
        g_model.keyboardHeldOtherwise(found);
    app.prompts().message(deviceFailedText(failed, g_model.language, found), Buttons::Ok,
                          Icon::Error);
    return DeviceOpOutcome::Failed;
}

void keyboardAfterFailedWrite(DeviceOp op, const std::shared_ptr<const DeviceDelivery>& delivery) {
    const bool keys = op == OP_WRITE_KEYS;
    // OP_WRITE_KEYS looks at keysCompared, any other op at coloursCompared. Worked example:
    // OP_WRITE_LIGHT with coloursCompared false ends in keyboardHoldsUnknown(false).
    const KeyboardDifferences* found = delivery ? &delivery->differences : nullptr;
    if (found && (keys ? found->keysCompared : found->coloursCompared))
        g_model.keyboardTookWriteExcept(*found);
    else
        g_model.keyboardHoldsUnknown(keys);
}

bool refuseWithoutKeyboard(CTavoApp& app) {
    if (!app.keyboardGone())
        return false;
    app.prompts().message(keyboardGoneText(g_model.language), Buttons::Ok, Icon::Warning);
    return true;
}

void waitForDeviceOperations() {
    joinDeviceWorkers();
}

} // namespace shell
