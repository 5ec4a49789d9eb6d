// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CancelledWriteReport.h"

#include "model/TavoModel.h"
#include "shell/ProgressTexts.h"
#include "shell/Prompts.h"
#include "shell/TavoDialogProgress.h"
#include "widgets/ThreadHandOff.h"

#include <QApplication>
#include <QWidget>

namespace shell {

CancelledWriteReport::CancelledWriteReport(Prompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), binding_(this) {}

CancelledWriteReport::~CancelledWriteReport() {
    binding_.release();
}

// Every posted message is consumed here by returning true, even one the binding does not accept
// and any message other than UM_DEVICE_DONE. Only an accepted UM_DEVICE_DONE leads to a report.
bool CancelledWriteReport::event(QEvent* event) {
    takeOver(event); // it comes from a worker thread
    if (event->type() != PostedMessageEvent::eventType())
        return QObject::event(event);
    auto* posted = static_cast<PostedMessageEvent*>(event);
    if (binding_.accepts(*posted) && posted->message().message == platform::UM_DEVICE_DONE) {
        const std::intptr_t lParam = posted->message().lParam;
        std::shared_ptr<const DeviceDelivery> delivery;
        // The lParam carries the tag above the operation: tag 3 with operation 5 arrives as
        // 3*256+5 = 773, and 773/256 = 3 while 773%256 = 5. The entry is erased, so each delivery
        // serves one report. A tag that was never followed leaves the delivery null.
        if (auto it = followed_.find(lParam / kTagUnit); it != followed_.end()) {
            delivery = std::move(it->second);
            followed_.erase(it);
        }
        report(posted->message().wParam, lParam % kTagUnit, delivery);
    }
    return true;
}

std::intptr_t CancelledWriteReport::follow(std::shared_ptr<const DeviceDelivery> delivery) {
    // Tags start at 1 and grow by one with each call. The returned value leaves the part below
    // kTagUnit free for the operation.
    followed_[++lastTag_] = std::move(delivery);
    return lastTag_ * kTagUnit;
}

void CancelledWriteReport::report(std::uintptr_t step, std::intptr_t op,
                                  const std::shared_ptr<const DeviceDelivery>& delivery) {
    const auto ended = static_cast<DeviceStep>(step);
    // A step other than None is where the write stopped. The failure goes to
    // keyboardAfterFailedWrite, and the message names that step together with any differences the
    // read-back found.
    if (ended != DeviceStep::None) {
        // Part of the write may have reached the keyboard: what its read-back
        // found, if it got that far.
        const KeyboardDifferences none;
        const KeyboardDifferences& found = delivery ? delivery->differences : none;
        keyboardAfterFailedWrite(static_cast<DeviceOp>(op), delivery);
        repaintWindows();
        prompts_.message(deviceFailedText(ended, g_model.language, found), Buttons::Ok,
                         Icon::Error);
        return;
    }
    // A write that ended whole clears one not-written mark: colours for OP_WRITE_LIGHT, and keys
    // for every other operation.
    if (op == OP_WRITE_LIGHT)
        g_model.keyboardTookColoursWrite();
    else
        g_model.keyboardTookKeysWrite();
    repaintWindows();
    prompts_.message(cancelledWriteDoneText(static_cast<DeviceOp>(op), g_model.language),
                     Buttons::Ok, Icon::Information);
}

void CancelledWriteReport::repaintWindows() {
    // The marks on the keyboard pictures follow what the write ended with.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->update();
}

} // namespace shell
