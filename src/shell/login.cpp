/*
 * Handles the workstation's log-in. SharedLoginRecord reads and writes the user~password text
 * shared with the sibling programs, and LoginRecordPresence ties that record's life to the
 * programs holding a lock file beside it. Two dialogs ask for credentials or for a database's
 * first administrator. TDMCLogin owns a record and a presence for the same path, so constructing
 * it registers this program as a holder. CheckLogin takes its credentials from a newly created
 * first user, else from the shared record, and asks the dialog when no password is known. It then
 * checks them against KAYTTAJA, stamps the log-in and writes the record back. LogOff replaces the
 * password with "+", so the next log-in asks again.
 */
#include "login.h"

#include "core/win1252.h"

#include "core/brkapart.h"
#include "core/cipher.h"
#include "store/tablecursor.h"
#include "store/users.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTime>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vadov::shell {

SharedLoginRecord::SharedLoginRecord(QString path) : m_path(path.isEmpty() ? DefaultPath() : std::move(path)) {}

QString SharedLoginRecord::DefaultPath()
{
    // The runtime folder is the user's own (mode 0700) and lives in memory, not on disk.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // When the platform reports no runtime folder, the record goes to the temporary folder
    // instead.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("STMMFILE1"));
}

std::optional<QString> SharedLoginRecord::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most kCapacity (500) bytes are read, which is all that write ever produces. An empty or
    // unreadable file gives nothing.
    QByteArray bytes = file.read(kCapacity);
    if (bytes.isEmpty())
        return std::nullopt;
    // The NUL written by write ends the text. A record without one keeps every byte read.
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return FromWin1252(bytes); // the family's single-byte code page
}

bool SharedLoginRecord::write(const QString &text) const
{
    // Example: a text encoding to 600 bytes is cut to 499, and with the NUL added the file holds
    // exactly kCapacity bytes.
    QByteArray bytes = ToWin1252(text).left(kCapacity - 1);
    bytes.append('\0');
    // QSaveFile writes to a temporary file and replaces the record only on commit. A reader sees
    // the old record or the new one, never half of one, and commit's result is what write returns.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    return file.commit();
}

LoginRecordPresence::LoginRecordPresence(QString recordPath) : m_recordPath(std::move(recordPath))
{
    const QByteArray lockPath = QFile::encodeName(m_recordPath + QStringLiteral(".lock"));
    // If the lock file cannot be opened, m_lock stays negative. The destructor then does nothing,
    // and this program neither clears a stale record nor removes the record on exit.
    m_lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0)
        return;
    // Nobody else holds it: a record still there is what an ended program left behind.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
        QFile::remove(m_recordPath);
    ::flock(m_lock, LOCK_SH);
}

// Releasing this program's shared lock first lets the exclusive try below succeed only when no
// other program still holds one.
LoginRecordPresence::~LoginRecordPresence()
{
    if (m_lock < 0)
        return;
    ::flock(m_lock, LOCK_UN);
    // The last holder takes the record with it.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        QFile::remove(m_recordPath);
        ::flock(m_lock, LOCK_UN);
    }
    ::close(m_lock);
}

TformPasswd::TformPasswd(const QString &header, const QString &user, QWidget *parent) : QDialog(parent)
{
    // Object names form the translation keys, such as "formPasswd.EDUser.Hint". Renaming a widget
    // orphans its rows in the table.
    setObjectName(QStringLiteral("formPasswd"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    PanHeader = new QLabel(header, this);
    PanHeader->setObjectName(QStringLiteral("PanHeader"));
    PanHeader->setAlignment(Qt::AlignCenter);
    PanHeader->setFrameShape(QFrame::Panel);
    PanHeader->setFrameShadow(QFrame::Raised);
    PanHeader->setMinimumHeight(32);
    EDUser = new QLineEdit(user, this);
    EDUser->setObjectName(QStringLiteral("EDUser"));
    EDPasswd = new QLineEdit(this);
    EDPasswd->setObjectName(QStringLiteral("EDPasswd"));
    EDPasswd->setEchoMode(QLineEdit::Password);
    // The "&" marks the mnemonic letter, and the buddy receives the focus when that letter is
    // used.
    auto *labUser = new QLabel(QStringLiteral("&Käyttäjätunnus"), this);
    labUser->setObjectName(QStringLiteral("Label1"));
    labUser->setBuddy(EDUser);
    auto *labPasswd = new QLabel(QStringLiteral("&Salasana"), this);
    labPasswd->setObjectName(QStringLiteral("Label2"));
    labPasswd->setBuddy(EDPasswd);
    auto *ok = new QPushButton(QStringLiteral("Hyväksy"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is pressed by Enter from either field.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Keskeytä"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout;
    form->addRow(labUser, EDUser);
    form->addRow(labPasswd, EDPasswd);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanHeader);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    // The focus starts in the password because the user id normally arrives already filled in.
    EDPasswd->setFocus();
}

TformFirstUser::TformFirstUser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formFirstUser"));
    setWindowTitle(QStringLiteral("Ensimmäinen käyttäjä"));
    auto *intro = new QLabel(QStringLiteral("Tietokannassa ei ole vielä käyttäjiä.\nLuo ensimmäinen pääkäyttäjä."), this);
    const auto edit = [this](const char *name, bool password) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (password) {
            e->setEchoMode(QLineEdit::Password);
            // Passwords are limited to 15 characters here, user ids to 25 and names to 35.
            e->setMaxLength(15);
        }
        return e;
    };
    EDUser = edit("EDUser", false);
    EDUser->setMaxLength(25);
    EDName = edit("EDName", false);
    EDName->setMaxLength(35);
    EDPasswd = edit("EDPasswd", true);
    EDPasswd2 = edit("EDPasswd2", true);
    LabProblem = new QLabel(this);
    LabProblem->setObjectName(QStringLiteral("LabProblem"));
    auto *form = new QFormLayout;
    const auto row = [&](const QString &caption, QLineEdit *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Käyttäjätunnus"), EDUser);
    row(QStringLiteral("&Nimi"), EDName);
    row(QStringLiteral("&Salasana"), EDPasswd);
    row(QStringLiteral("Salasana &uudelleen"), EDPasswd2);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("Hyväksy"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Keskeytä"), QDialogButtonBox::RejectRole);
    // The dialog closes only when problem() is empty. Otherwise it stays open with the reason
    // shown in LabProblem.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        LabProblem->setText(problem());
        if (problem().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(LabProblem);
    layout->addWidget(buttons);
}

QString TformFirstUser::problem() const
{
    // The checks run in order, and only the first failing one is reported. A user id or name of
    // spaces counts as empty, but passwords are compared untrimmed.
    if (EDUser->text().trimmed().isEmpty() || EDName->text().trimmed().isEmpty())
        return QStringLiteral("Anna käyttäjätunnus ja nimi.");
    if (EDPasswd->text().isEmpty())
        return QStringLiteral("Anna salasana.");
    if (EDPasswd->text() != EDPasswd2->text())
        return QStringLiteral("Salasanat eivät ole samat.");
    // After the checks above, the store's own password rule decides; its text is empty when the
    // password is accepted.
    return store::PasswordProblem(EDPasswd->text());
}

// m_presence is declared after m_record, so it is built after it. It therefore receives the
// record's resolved path, which is the default path when an empty one was given.
TDMCLogin::TDMCLogin(WorkstationContext &context, SharedLoginRecord record)
    : m_context(context), m_record(std::move(record)), m_presence(m_record.path())
{
    // The dialog's texts are translated before it is shown. The returned user id is cut to 30
    // characters, as every id is in CheckLogin.
    PasswordDialog = [this](const QString &header, const QString &user) -> std::optional<Credentials> {
        TformPasswd dialog(header, user, dialogParent);
        m_context.TranslateWindow(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return Credentials{dialog.EDUser->text().left(30), dialog.EDPasswd->text()};
    };
    FirstUserDialog = [this]() -> std::optional<FirstUser> {
        TformFirstUser dialog(dialogParent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // The user id and name are trimmed; the password is kept exactly as typed.
        return FirstUser{dialog.EDUser->text().trimmed(), dialog.EDName->text().trimmed(), dialog.EDPasswd->text()};
    };
}

QString TDMCLogin::StoredPassword(const QString &plain) const
{
    return EncipherStored(m_context.settings.Security.PassPhrase, plain);
}

bool TDMCLogin::PasswordMatches(const QString &stored, const QString &typed) const
{
    try {
        // A stored value that cannot be deciphered raises CipherError, which counts as a mismatch
        // instead of escaping.
        return DecipherStored(m_context.settings.Security.PassPhrase, stored) == typed;
    } catch (const CipherError &) {
        return false;
    }
}

std::optional<TDMCLogin::Credentials> TDMCLogin::createFirstUser()
{
    // Without a dialog function the result is nothing, the same as a cancelled dialog.
    const auto first = FirstUserDialog ? FirstUserDialog() : std::nullopt;
    if (!first)
        return std::nullopt;
    // The new user is stored as an administrator with an enciphered password. The credentials
    // returned then pass through the same KAYTTAJA check as any other log-in.
    store::AddUser(m_context.database(), first->user, first->name, StoredPassword(first->password), true);
    return Credentials{first->user.left(30), first->password};
}

bool TDMCLogin::CheckLogin()
{
    // All reads and the stamp below use this one database, either the copy or the main database.
    auto &db = copy ? *copy : m_context.database();
    QString user = m_context.settings.DataBase.User.left(30);
    // The id from settings is kept so that only a changed id is written back to settings.
    const QString remembered = user;
    const QString header = QString(QStringLiteral("Tietokanta : ") + m_context.settings.DataBase.Alias).left(50);
    // "+" means no password is known yet and the log-in dialog must ask for one.
    QString password = QStringLiteral("+");

    bool noUsers = false;
    {
        // This cursor is scoped so that it closes before the table is opened again with an index.
        store::TableCursor users(db, QStringLiteral("KAYTTAJA"));
        users.open();
        noUsers = users.isEmpty();
    }
    // A copy without users fails at once; a first user is made only in the real database.
    if (noUsers && copy)
        return false;
    if (noUsers) {
        // A new database: offer to create its first administrator, who is then logged in,
        // instead of failing forever.
        const auto created = createFirstUser();
        if (!created)
            return false;
        user = created->user;
        password = created->password;
    } else if (const auto shared = m_record.read()) {
        // The password is all that follows the first "~": it may hold "~" itself.
        const qsizetype separator = shared->indexOf(QLatin1Char('~'));
        // A record without "~" is ignored, and the id from settings with "+" stays.
        if (separator >= 0) {
            user = shared->left(separator).left(30);
            password = shared->mid(separator + 1);
        }
    }
    // This also covers a record left by LogOff, "user~+", which opens the dialog with that user
    // filled in.
    if (password == QLatin1String("+")) {
        const auto typed = PasswordDialog ? PasswordDialog(header, user) : std::nullopt;
        if (!typed)
            return false;
        user = typed->user.left(30);
        password = typed->password;
    }
    // The id is kept for the next log-in even when it fails, but never with control
    // characters, which could write other settings into the file.
    user.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    // The id is saved to settings and the ini file before the check, so an id that then fails is
    // still remembered.
    if (user != remembered) {
        m_context.settings.DataBase.User = user;
        m_context.WriteIni(QStringLiteral("DataBase"), QStringLiteral("User"), user);
    }

    store::TableCursor users(db, QStringLiteral("KAYTTAJA"));
    users.setIndexFieldNames(QStringLiteral("Tunnus"));
    users.open();
    // An unknown id or a wrong password ends here with false, and nothing is written to the
    // record.
    if (!users.findKey({user}))
        return false;
    if (!PasswordMatches(users.text(QStringLiteral("Salasana")), password))
        return false;

    // The shown name is cut to 50 characters, and the Admin column sets the workstation's
    // administrator flag.
    m_context.CurrentUserName = users.text(QStringLiteral("Nimi")).left(50);
    m_context.AdminUser = users.value(QStringLiteral("Admin")).toBool();
    // Date and time of the log-in are stamped only in the main database; a copy is left unchanged.
    if (!copy) {
        const QDateTime now = QDateTime::currentDateTime();
        users.edit();
        users.setValue(QStringLiteral("LoginPvm"), now.date());
        users.setValue(QStringLiteral("LoginAika"), now.time());
        users.post();
    }
    // The record gets the cleaned id and the password as typed, so sibling programs can log in
    // without asking. The result of the write is not checked.
    m_record.write(user + QLatin1Char('~') + password);
    return true;
}

void TDMCLogin::LogOff()
{
    // The id comes from settings, which CheckLogin updated. The next CheckLogin reads "+" as the
    // password and opens the dialog with this id.
    m_record.write(m_context.settings.DataBase.User + QStringLiteral("~+"));
}

} // namespace vadov::shell
