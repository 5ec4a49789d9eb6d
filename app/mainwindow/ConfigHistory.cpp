// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/ConfigHistory.h"

#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "shell/ShownNames.h"
#include "widgets/Bilingual.h"

#include <QUndoCommand>

namespace shell {

namespace {

// One step: the configuration before and after it.
class ConfigStep final : public QUndoCommand {
  public:
    // The name becomes the step's text on the stack; before is copied and after moved in, so each
    // step owns both whole configurations.
    ConfigStep(CTavoModel& model, const QString& name, const ConfigState& before, ConfigState after)
        : QUndoCommand(name), model_(model), before_(before), after_(std::move(after)) {}

    // The model holds the result already when the step is pushed.
    void redo() override {
        // QUndoStack::push calls redo at once, while the model already holds after_, so the first
        // call only sets pushed_ and each later redo applies after_.
        if (pushed_)
            after_.applyTo(model_);
        pushed_ = true;
    }
    // Puts the whole configuration from before the step back on the model.
    void undo() override { before_.applyTo(model_); }

  private:
    CTavoModel& model_;
    ConfigState before_;
    ConfigState after_;
    bool pushed_ = false;
};

QString text(const Bilingual& b, const std::string& language) {
    return QString::fromStdWString(b.in(language));
}

} // namespace

ConfigHistory::ConfigHistory(CTavoModel& model, QObject* parent) : QObject(parent), model_(model) {
    // Set here while the stack is still empty; past 200 steps, each push drops the oldest.
    stack_.setUndoLimit(kDepth);
}

void ConfigHistory::record(const QString& name, const ConfigState& before) {
    ConfigState after = ConfigState::of(model_);
    // A change that left the configuration equal to before gives nothing to undo.
    if (after == before)
        return;
    // The stack owns the step from here on.
    stack_.push(new ConfigStep(model_, name, before, std::move(after)));
}

void ConfigHistory::undo() {
    if (!stack_.canUndo())
        return;
    stack_.undo();
    // Marks are settled after the configuration is applied and before restored is emitted, so
    // listeners see both.
    settleMarks();
    Q_EMIT restored();
}

void ConfigHistory::redo() {
    if (!stack_.canRedo())
        return;
    stack_.redo();
    settleMarks();
    Q_EMIT restored();
}

void ConfigHistory::settleMarks() {
    // The keyboard keeps what it was given: the marks follow the
    // configuration back and forth.
    model_.settleNotWritten();
}

QString ConfigHistory::undoText() const {
    if (!stack_.canUndo())
        return {};
    // The localised prefix, then the name given to record, for example "Undo: " followed by a key
    // step.
    return text({L"실행 취소: ", L"Undo: "}, model_.language) + stack_.undoText();
}

QString ConfigHistory::redoText() const {
    if (!stack_.canRedo())
        return {};
    return text({L"다시 실행: ", L"Redo: "}, model_.language) + stack_.redoText();
}

QString ConfigHistory::keyStep(int keyIndex, int layer, const std::string& language) {
    // Layer 0 names the top layer; any other value is taken as the Fn layer.
    return text({L"키 ", L"key "}, language) +
           QString::fromStdWString(KeyOnLayerName(keyIndex, layer == 0 ? 0 : 1, language));
}

QString ConfigHistory::clearStep(const std::string& language) {
    return text({L"초기화", L"Clear"}, language);
}

QString ConfigHistory::openStep(const QString& fileName, const std::string& language) {
    return text({L"열기 ", L"Open "}, language) + shownName(fileName);
}

QString ConfigHistory::backlightStep(const std::string& language) {
    return text({L"백라이트 색상", L"backlight colours"}, language);
}

QString ConfigHistory::readStep(const std::string& language) {
    return text({L"키보드에서 읽기", L"read from the keyboard"}, language);
}

} // namespace shell
