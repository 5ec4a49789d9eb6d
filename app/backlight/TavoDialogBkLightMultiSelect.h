// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoDialogBkLightMultiSelect: the window in which the user marks keys on
// the keyboard picture and chooses one colour for all of them. Marks go to
// g_model's multiSelected, the colour to pickRed, pickGreen and pickBlue; the
// frames show multiColour. It ends with IDOK once a colour is chosen.
#pragma once

#include "backlight/BacklightWindow.h"

namespace shell {

class CTavoDialogBkLightMultiSelect : public BacklightWindow {
    Q_OBJECT
  public:
    // Reads the frame colours from g_model's multiColour; no key is marked.
    explicit CTavoDialogBkLightMultiSelect(CTavoApp& app, QWidget* owner = nullptr);
    ~CTavoDialogBkLightMultiSelect() override;

    bool marked(int keyIndex) const;

  protected:
    virtual void OnInitDialog();
    void onCommand(int id) override;

  private:
    void toggleKey(int id);
    void setColour();
};

} // namespace shell
