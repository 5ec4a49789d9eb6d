// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ScriptedPrompts.h"

namespace shell {

namespace {

// Answers are used front first; an empty queue returns the fallback and stays empty, so unscripted
// requests keep getting the fallback.
template <typename T> T next(std::deque<T>& answers, T fallback) {
    if (answers.empty())
        return fallback;
    T value = std::move(answers.front());
    answers.pop_front();
    return value;
}

} // namespace

int ScriptedPrompts::message(const MessageRequest& request) {
    messages.push_back(request);
    if (whileShown)
        whileShown(request);
    return next(messageAnswers, closedAnswer(request.buttons));
}

int ScriptedPrompts::messageUntil(const MessageRequest& request, const std::function<bool()>& ended,
                                  int pollMs) {
    messages.push_back(request);
    untilPolls.push_back(pollMs);
    if (whileShown)
        whileShown(request);
    // When ended() holds, the message answers 0 and no scripted message answer is taken from the
    // queue.
    if (ended())
        return 0;
    return next(messageAnswers, closedAnswer(request.buttons));
}

std::optional<std::wstring> ScriptedPrompts::file(const FileRequest& request) {
    files.push_back(request);
    return next(fileAnswers, std::optional<std::wstring>{});
}

std::optional<layout::ColorRef> ScriptedPrompts::colour(ColourRequest& request) {
    colours.push_back(request);
    return next(colourAnswers, std::optional<layout::ColorRef>{});
}

int ScriptedPrompts::menu(const std::vector<MenuItem>& items) {
    menus.push_back(items);
    return next(menuAnswers, 0);
}

bool ScriptedPrompts::openDocument(const std::wstring& path) {
    documents.push_back(path);
    // A set documentOpener takes precedence; documentAnswer is used only without one.
    return documentOpener ? documentOpener(path) : documentAnswer;
}

} // namespace shell
