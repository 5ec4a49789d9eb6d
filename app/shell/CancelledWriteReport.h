// Tells the user how a write ended whose progress window they closed: the
// write runs on to the end of its transfer (a keyboard left half-written
// would be worse), so closing its window does not undo it. Workers post their
// completion here once their window is gone; the message appears on the UI
// thread, and a write that ended whole clears its not-written mark (keys or
// colours) as a write run to its end in view does.
#pragma once

#include "WindowBinding.h"

#include <QObject>

namespace shell {

class Prompts;

class CancelledWriteReport final : public QObject {
    Q_OBJECT
  public:
    explicit CancelledWriteReport(Prompts& prompts, QObject* parent = nullptr);
    ~CancelledWriteReport() override;

    // Where a worker's UM_DEVICE_DONE is to go.
    HWND handle() { return binding_.bind(); }

  protected:
    bool event(QEvent* event) override;

  private:
    void report(std::uintptr_t step, std::intptr_t op);

    Prompts& prompts_;
    WindowBinding binding_;
};

} // namespace shell
