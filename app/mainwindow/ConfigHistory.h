// SPDX-License-Identifier: GPL-3.0-or-later
// The history of the user's confirmed changes to the configuration, on Qt's
// undo stack: a key editor closed with OK, the backlight window closed with
// its colours kept, Clear, Open, a read from the keyboard. Each step holds the
// whole configuration before and after it, so that undoing and redoing put
// back exactly what was there (lists, libraries and their views included).
// Writing to the keyboard is not a step; what differs from the keyboard is
// worked out again after every undo and redo.
#pragma once

#include "model/ConfigState.h"

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <string>

class CTavoModel;

namespace shell {

class ConfigHistory final : public QObject {
    Q_OBJECT
  public:
    // Steps kept; older ones are forgotten.
    static constexpr int kDepth = 200;

    ConfigHistory(CTavoModel& model, QObject* parent = nullptr);

    // The model now holds the result of a confirmed change; `before` is the
    // configuration as it was. A change that changed nothing is no step.
    void record(const QString& name, const ConfigState& before);

    bool canUndo() const { return stack_.canUndo(); }
    bool canRedo() const { return stack_.canRedo(); }
    void undo();
    void redo();
    // "Undo: key A, Fn layer", in the model's language; empty when there is
    // nothing to undo (or redo).
    QString undoText() const;
    QString redoText() const;
    int steps() const { return stack_.count(); }

    // The step names, in the model's language.
    static QString keyStep(int keyIndex, int layer, const std::string& language);
    static QString clearStep(const std::string& language);
    static QString openStep(const QString& fileName, const std::string& language);
    static QString backlightStep(const std::string& language);
    static QString readStep(const std::string& language);

  Q_SIGNALS:
    // The configuration changed through undo or redo.
    void restored();

  private:
    void settleMarks();

    CTavoModel& model_;
    QUndoStack stack_;
};

} // namespace shell
