// SPDX-License-Identifier: GPL-3.0-or-later
// Prompts answered from a script, for tests: every request is recorded, and
// each is answered by the next scripted answer of its kind. Without one a
// message box answers as a box closed by Esc does (closedAnswer: IDOK when OK
// is its only button, else IDCANCEL); the pickers are cancelled.
#pragma once

#include "shell/Prompts.h"

#include <deque>
#include <functional>

namespace shell {

class ScriptedPrompts final : public Prompts {
  public:
    using Prompts::message;

    std::deque<int> messageAnswers;
    std::deque<std::optional<std::wstring>> fileAnswers;
    std::deque<std::optional<layout::ColorRef>> colourAnswers;
    std::deque<int> menuAnswers;

    // Runs while a message is up, after it was recorded, as the user's
    // time in front of a real box (which lets the program's timers and
    // device changes go on). Answers are taken after it returns.
    std::function<void(const MessageRequest&)> whileShown;

    std::vector<MessageRequest> messages;
    std::vector<FileRequest> files;
    std::vector<ColourRequest> colours;
    std::vector<std::vector<MenuItem>> menus;

    int message(const MessageRequest& request) override;
    // Recorded and shown as message(); ended() is asked once whileShown has
    // run, and ends the message when it says so.
    int messageUntil(const MessageRequest& request, const std::function<bool()>& ended,
                     int pollMs) override;
    // The poll intervals messageUntil was asked for, one per message.
    std::vector<int> untilPolls;
    std::optional<std::wstring> file(const FileRequest& request) override;
    std::optional<layout::ColorRef> colour(ColourRequest& request) override;
    int menu(const std::vector<MenuItem>& items) override;
    // Records the path; true unless documentAnswer says otherwise, or, when
    // documentOpener is set, what it answers (the real launcher).
    bool openDocument(const std::wstring& path) override;

    std::vector<std::wstring> documents;
    bool documentAnswer = true;
    std::function<bool(const std::wstring&)> documentOpener;
};

} // namespace shell
