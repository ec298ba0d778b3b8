#pragma once

#include "context.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace vadov::shell {

// The log-in record shared with the sibling programs of the family: "user~password" after a
// log-in, "user~+" after a log-off. It keeps that text form because the siblings read it,
// and lives in a file of the user's own runtime folder that no other user may read or write.
class SharedLoginRecord {
public:
    // The record of this user ("STMMFILE1" in the runtime folder), or the given file.
    explicit SharedLoginRecord(QString path = QString());

    static QString DefaultPath();
    const QString &path() const { return m_path; }

    // Nothing when no program has written the record yet.
    std::optional<QString> read() const;
    bool write(const QString &text) const;

    static constexpr int kCapacity = 500;

private:
    QString m_path;
};

// A running program of the family holding the shared log-in record: the record lives only
// while some program holds it. Each holder keeps a shared lock on "<record>.lock"; the last
// one to let go removes the record, and a program that finds no holder at its start removes
// a record left behind by a crash (the system drops the locks of a process that ended).
class LoginRecordPresence {
public:
    explicit LoginRecordPresence(QString recordPath);
    ~LoginRecordPresence();
    LoginRecordPresence(const LoginRecordPresence &) = delete;
    LoginRecordPresence &operator=(const LoginRecordPresence &) = delete;

private:
    QString m_recordPath;
    int m_lock = -1;
};

// The log-in window: header panel, user id and password (masked), "Hyväksy" and "Keskeytä".
class TformPasswd : public QDialog {
    Q_OBJECT

public:
    TformPasswd(const QString &header, const QString &user, QWidget *parent = nullptr);
    QLineEdit *EDUser;
    QLineEdit *EDPasswd;
    QLabel *PanHeader;
};

// Creates the first administrator of a database that has no users yet.
class TformFirstUser : public QDialog {
    Q_OBJECT

public:
    explicit TformFirstUser(QWidget *parent = nullptr);
    QLineEdit *EDUser;
    QLineEdit *EDName;
    QLineEdit *EDPasswd;
    QLineEdit *EDPasswd2;
    QLabel *LabProblem;

    // The reason the entries cannot be saved, or empty when they can.
    QString problem() const;
};

// Checks a user id and password against KAYTTAJA, records the log-in and shares it with the
// sibling programs.
class TDMCLogin {
public:
    struct Credentials {
        QString user;
        QString password;
    };
    struct FirstUser {
        QString user, name, password;
    };
    // The log-in window; nothing when cancelled.
    using PasswordDialogFn = std::function<std::optional<Credentials>(const QString &header, const QString &user)>;
    using FirstUserDialogFn = std::function<std::optional<FirstUser>()>;

    explicit TDMCLogin(WorkstationContext &context, SharedLoginRecord record = SharedLoginRecord());

    bool CheckLogin();
    void LogOff();

    // The stored form of a password ("z#" + cipher text), and the check against it.
    QString StoredPassword(const QString &plain) const;
    bool PasswordMatches(const QString &stored, const QString &typed) const;

    PasswordDialogFn PasswordDialog;
    FirstUserDialogFn FirstUserDialog;
    QWidget *dialogParent = nullptr;
    // The users are read from this copy instead of the database (a workstation started while
    // its database is away): the log-in is checked there and not recorded, and no first user
    // is made.
    store::Database *copy = nullptr;

private:
    std::optional<Credentials> createFirstUser();

    WorkstationContext &m_context;
    SharedLoginRecord m_record;
    LoginRecordPresence m_presence;
};

} // namespace vadov::shell
