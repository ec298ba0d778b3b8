#pragma once

#include "shell/messages.h"

#include <QStringList>

namespace vadov::test {

// Records every program message and answers confirmations and questions from a script.
class ScriptedMessages : public shell::MessageService {
public:
    QStringList informations;
    QStringList errors;
    QStringList confirmations;
    QStringList questions;
    bool answer = true;

    void information(QWidget *, const QString &text) override { informations.append(text); }
    void error(QWidget *, const QString &text) override { errors.append(text); }
    bool confirm(QWidget *, const QString &text) override
    {
        confirmations.append(text);
        return answer;
    }
    bool question(QWidget *, const QString &text) override
    {
        questions.append(text);
        return answer;
    }
    QStringList all() const { return informations + errors + confirmations + questions; }
};

} // namespace vadov::test
