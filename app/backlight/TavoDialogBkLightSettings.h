// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoDialogBkLightSettings: the window in which the user gives each key its
// backlight colour: one key, all keys or the keys marked in the multi-key
// window, with a frame in each key's colour around it. It edits working
// colours copied from g_model's keyColour and gives them back on OK and
// Write; Read brings the keyboard's colours in, Write sends them.
#pragma once

#include "backlight/BacklightWindow.h"

class QLineEdit;

namespace shell {

class CTavoDialogBkLightSettings : public BacklightWindow {
    Q_OBJECT
  public:
    static constexpr int kEditId = 1001;

    // Reads the working colours from g_model.
    explicit CTavoDialogBkLightSettings(CTavoApp& app, QWidget* owner = nullptr);
    ~CTavoDialogBkLightSettings() override;

    const KeyColours& workingColours() const { return colours_; }

  protected:
    virtual void OnInitDialog();
    void onCommand(int id) override;

  private:
    void pickKey(int id);
    void read();
    void write();
    void confirm();
    void setAll();
    void multiKey();
    // Gives the working colours to the model, once no worker of an earlier
    // operation can still be using them.
    void storeColours();

    QLineEdit* edit_;
};

// The backlight settings, run modally over parent: what the main window's
// backlight command opens.
int runBacklightSettings(CTavoApp& app, QWidget* parent);

} // namespace shell
