// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoDialogFirmwareUpdate: the window in which the user reads the
// keyboard's firmware version, chooses a firmware file whose name fits the
// model, and downloads it with a progress bar; the download is reported as
// done only once the keyboard has restarted and answers. It runs on a worker
// under the model's one-operation claim; while it runs the version read, the
// file choice and closing the window do nothing, and a request from outside
// to end the window is carried out once the download has reported. The
// keyboard's configuration is kept as a backup through the download and
// written back when the update wiped it; when it cannot be kept, nothing is
// sent until the user agrees to update without it.
#pragma once

#include "widgets/SkinnedDialog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;

namespace firmware {
struct KeepingEnd;
}

namespace shell {

class CTavoApp;
enum class FirmwareResult : std::uintptr_t;

class CTavoDialogFirmwareUpdate : public SkinnedDialog {
    Q_OBJECT
  public:
    static constexpr int kEditVersion = 1001;
    static constexpr int kEditPath = 1002;

    // The bar: copied from the selected image at (40, 150), 22 high, 290
    // wide when the library's last step (150) has arrived.
    static constexpr int kBarLeft = 40;
    static constexpr int kBarTop = 150;
    static constexpr int kBarHeight = 22;
    static constexpr int kBarWidthAt100 = 290;
    static constexpr int kLastStep = 150;

    // Steps beyond the last are taken as the last.
    static constexpr int percentForStep(std::uintptr_t step) {
        const int s = step > kLastStep ? kLastStep : static_cast<int>(step);
        return s * 100 / kLastStep;
    }
    static constexpr int barWidth(int percent) { return percent * kBarWidthAt100 / 100; }

    explicit CTavoDialogFirmwareUpdate(CTavoApp& app, QWidget* owner = nullptr);
    ~CTavoDialogFirmwareUpdate() override;

    // Progress in percent.
    int m_percent = 0;
    // 1 when a new download may start: 0 from the start of a download until
    // its result arrives, and after a file that could not be opened until a
    // file is chosen again.
    int m_idle = 1;

    // A worker is downloading (from Update until its result has arrived).
    bool downloading() const { return worker_.has_value(); }
    // Every line is sent; the worker waits for the keyboard to restart and
    // answer (the bar says so).
    bool confirming() const { return confirming_; }
    // The chosen file's name, and its full path once the name fitted.
    const std::wstring& fileName() const { return fileName_; }
    const std::wstring& filePath() const { return filePath_; }

    QLineEdit* versionEdit() const { return versionEdit_; }
    QLineEdit* pathEdit() const { return pathEdit_; }

    // While a download runs the window stays: the request to end it is kept
    // and carried out when the result has been reported.
    void done(int result) override;

  protected:
    // On the first show: idle, no progress, the model's progress window.
    virtual void OnInitDialog();
    virtual void OnDeviceProgress(std::uintptr_t step);
    virtual void OnDeviceDone(std::uintptr_t result, std::intptr_t detail);

    void onCommand(int id) override;
    void onPostedMessage(const platform::PostedMessage& message) override;
    void paintAdditions(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void readVersion();
    void chooseFile();
    void startDownload();
    // The worker for the chosen file, with or without the backup.
    void startWorker(bool keep);
    // The result message of a download that ended, and its icon.
    void tellDownloadEnd(FirmwareResult result);
    // The backup could not be taken: asks whether to update without it.
    void offerUpdateWithoutBackup();
    // 89 and 93: idle, no progress, and the window ends.
    void endWindow(int result);
    // Message boxes about the file carry the model's name.
    void warn(const std::wstring& text);

    CTavoApp& app_;
    QLineEdit* versionEdit_;
    QLineEdit* pathEdit_;
    std::wstring fileName_;
    std::wstring filePath_;
    std::optional<std::uint64_t> worker_;
    // Filled by the worker before it posts its end; read once it is joined.
    std::shared_ptr<firmware::KeepingEnd> kept_;
    std::optional<int> pendingEnd_;
    bool initialised_ = false;
    bool confirming_ = false;
};

// The firmware update, run modally over parent: what the main window's
// firmware command opens.
int runFirmwareUpdate(CTavoApp& app, QWidget* parent);

} // namespace shell
