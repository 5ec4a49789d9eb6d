// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the user how a write ended whose progress window they closed: the
// write runs on to the end of its transfer (a keyboard left half-written
// would be worse), so closing its window does not undo it. Workers post their
// completion here once their window is gone; the message appears on the UI
// thread, and a write that ended whole clears its not-written mark (keys or
// colours) as a write run to its end in view does. One read back holding
// something else is a failure that names and marks what differs.
#pragma once

#include "widgets/WindowBinding.h"

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>

namespace shell {

class Prompts;
struct DeviceDelivery;

class CancelledWriteReport final : public QObject {
    Q_OBJECT
  public:
    explicit CancelledWriteReport(Prompts& prompts, QObject* parent = nullptr);
    ~CancelledWriteReport() override;

    // Where a worker's UM_DEVICE_DONE is to go.
    HWND handle() { return binding_.bind(); }
    // Takes the worker's delivery to read its differences from once it
    // reports; the tag its completion is to carry (CompletionRoute::redirect).
    std::intptr_t follow(std::shared_ptr<const DeviceDelivery> delivery);
    // The part of a completion's lParam that is the operation; the rest is
    // the tag.
    static constexpr std::intptr_t kTagUnit = 256;

  protected:
    bool event(QEvent* event) override;

  private:
    void report(std::uintptr_t step, std::intptr_t op,
                const std::shared_ptr<const DeviceDelivery>& delivery);
    static void repaintWindows();

    Prompts& prompts_;
    WindowBinding binding_;
    std::map<std::intptr_t, std::shared_ptr<const DeviceDelivery>> followed_;
    std::intptr_t lastTag_ = 0;
};

} // namespace shell
