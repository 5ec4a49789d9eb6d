// SPDX-License-Identifier: GPL-3.0-or-later
// Prompts for a run nobody watches (--screenshot): every message goes to
// standard error and is answered as if closed at once (OK, else Cancel); no
// file, colour or menu is chosen and no document opened. The run counts what
// it had to say, so that it can end as failed instead of waiting on a box.
#pragma once

#include "shell/Prompts.h"

namespace shell {

class PrintedPrompts final : public Prompts {
  public:
    using Prompts::message;

    int message(const MessageRequest& request) override;
    std::optional<std::wstring> file(const FileRequest& request) override;
    std::optional<layout::ColorRef> colour(ColourRequest& request) override;
    int menu(const std::vector<MenuItem>& items) override;
    bool openDocument(const std::wstring& path) override;

    // Messages printed so far.
    int printed() const { return printed_; }

  private:
    int printed_ = 0;
};

} // namespace shell
