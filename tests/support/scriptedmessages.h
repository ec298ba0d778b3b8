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
    // The captions of the boxes that name their own ("" for the program's), in order.
    QStringList captions;
    QList<Icon> icons;
    void notify(QWidget *parent, Icon icon, const QString &caption, const QString &text) override
    {
        captions.append(caption);
        icons.append(icon);
        MessageService::notify(parent, icon, caption, text);
    }
    bool ask(QWidget *parent, Icon icon, const QString &caption, const QString &text) override
    {
        captions.append(caption);
        icons.append(icon);
        return MessageService::ask(parent, icon, caption, text);
    }
    QStringList all() const { return informations + errors + confirmations + questions; }
};

} // namespace vadov::test
