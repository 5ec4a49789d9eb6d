#include "CancelledWriteReport.h"

#include "ProgressTexts.h"
#include "Prompts.h"
#include "TavoModel.h"
#include "ThreadHandOff.h"

namespace shell {

CancelledWriteReport::CancelledWriteReport(Prompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), binding_(this) {}

CancelledWriteReport::~CancelledWriteReport() {
    binding_.release();
}

bool CancelledWriteReport::event(QEvent* event) {
    takeOver(event); // it comes from a worker thread
    if (event->type() != PostedMessageEvent::eventType())
        return QObject::event(event);
    auto* posted = static_cast<PostedMessageEvent*>(event);
    if (binding_.accepts(*posted) && posted->message().message == platform::UM_DEVICE_DONE)
        report(posted->message().wParam, posted->message().lParam);
    return true;
}

void CancelledWriteReport::report(std::uintptr_t step, std::intptr_t op) {
    const auto ended = static_cast<DeviceStep>(step);
    int& notWritten = op == OP_WRITE_LIGHT ? g_model.coloursNotWritten : g_model.keysNotWritten;
    if (ended != DeviceStep::None) {
        // Part of the write may have reached the keyboard.
        notWritten = 1;
        prompts_.message(deviceFailedText(ended, g_model.language), Buttons::Ok, Icon::Error);
        return;
    }
    if (op == OP_WRITE_LIGHT)
        g_model.keyboardTookColoursWrite();
    else
        g_model.keyboardTookKeysWrite();
    prompts_.message(cancelledWriteDoneText(static_cast<DeviceOp>(op), g_model.language),
                     Buttons::Ok, Icon::Information);
}

} // namespace shell
