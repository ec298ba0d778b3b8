#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vadov::shell {

// Every program message goes through here, so that tests can answer them without a modal loop.
class MessageService {
public:
    virtual ~MessageService() = default;
    // An information box with an OK button.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // An error box with a single "Abort" button.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // The confirmation window (OK or Cancel); "|" breaks lines.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    // A Yes/No question.
    virtual bool question(QWidget *parent, const QString &text) = 0;

    // A box with a caption and an icon of its own, where a window names them: an OK box
    // (information, warning or error icon) and a Yes/No question (question or warning icon).
    // An empty caption is the program's. By default they are the plain boxes above.
    enum class Icon { Information, Warning, Error, Question };
    virtual void notify(QWidget *parent, Icon icon, const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        icon == Icon::Error ? error(parent, text) : information(parent, text);
    }
    virtual bool ask(QWidget *parent, Icon icon, const QString &caption, const QString &text)
    {
        Q_UNUSED(icon);
        Q_UNUSED(caption);
        return question(parent, text);
    }
};

// The real boxes.
class DialogMessageService : public MessageService {
public:
    void information(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text) override;
    void notify(QWidget *parent, Icon icon, const QString &caption, const QString &text) override;
    bool ask(QWidget *parent, Icon icon, const QString &caption, const QString &text) override;
};

// The confirmation window: caption "Viesti", the text's "|"-separated pieces as lines of a
// scrolling memo, OK (with the focus) and Cancel.
class TfrmMsg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMsg(const QString &text, QWidget *parent = nullptr);
    QPlainTextEdit *memo() const { return m_memo; }

private:
    QPlainTextEdit *m_memo;
};

bool ConfirmMsg(const QString &text, QWidget *parent = nullptr);

// A single-line edit read-only (tooltip background, out of the tab order) or editable.
void SetEditReadOnly(QWidget *edit, bool readOnly);

} // namespace vadov::shell
