/*
 * Defines the user register window. The constructor lays out the key, name, password,
 * administrator check box and the two read-only log-in fields on the base window's form, and sets
 * up the user lookup. The base window then calls the hooks. afterClear and afterShow empty the
 * password field and fill the log-in fields from the shown row. mayChange decides whether the
 * current user may edit the shown record. extraValues adds the administrator flag and the
 * enciphered password to a save, or refuses the save by throwing SaveRefused.
 */
#include "users.h"

#include "core/cipher.h"
#include "dialogs/lookup.h"
#include "shell/messages.h"
#include "store/users.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTime>

namespace vadov::registers {

TMdiCUpdUsr::TMdiCUpdUsr(shell::WorkstationContext &context, QWidget *parent)
    : TRegisterWindow(context, QStringLiteral("TMdiCUpdUsr"), QStringLiteral("KAYTTAJA"), QStringLiteral("Tunnus"), parent)
{
    setObjectName(QStringLiteral("MdiCUpdUsr"));
    setWindowTitle(QStringLiteral("Käyttäjän päivitys."));
    EdtTunnus = addKey("EdtTunnus", QStringLiteral("Tunnus"));
    EdtNimi = addText("EdtNimi", QStringLiteral("Nimi"), QStringLiteral("Nimi"), 32);
    // The password field is given no column here, unlike the fields made with addText; its value
    // reaches a save only through extraValues.
    EdtSalasana = new QLineEdit(this);
    EdtSalasana->setObjectName(QStringLiteral("EdtSalasana"));
    EdtSalasana->setEchoMode(QLineEdit::Password);
    EdtSalasana->setMaxLength(10);
    auto *passwordLabel = new QLabel(QStringLiteral("Salasana"), this);
    passwordLabel->setObjectName(QStringLiteral("LabEdtSalasana"));
    passwordLabel->setBuddy(EdtSalasana);
    form()->addRow(passwordLabel, EdtSalasana);
    CBAdmin = addCheck("CBAdmin", QStringLiteral("Pääkäyttäjä"), QStringLiteral("Admin"));
    // The last log-in, shown only: a save leaves it as it is stored.
    for (auto [edit, name, caption] : {std::tuple{&EdtPaiva, "EdtPaiva", "Päivä"}, std::tuple{&EdtAika, "EdtAika", "Aika"}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QString::fromLatin1(name));
        (*edit)->setMaxLength(10);
        shell::SetEditReadOnly(*edit, true);
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QStringLiteral("Lab") + QString::fromLatin1(name));
        label->setBuddy(*edit);
        form()->addRow(label, *edit);
    }
    setFirstDataField(EdtNimi);
    setConstants({{QStringLiteral("Oikeus"), 0}});
    // The lookup shows Tunnus and Nimi, searches by the Tunnus index and returns the Tunnus of the
    // chosen row.
    Lookup->TableName = QStringLiteral("KAYTTAJA");
    Lookup->FormCaption = QStringLiteral("Käyttäjän haku.");
    Lookup->LookupDisplay = QStringLiteral("Tunnus;Nimi");
    Lookup->LookupField = QStringLiteral("Tunnus");
    Lookup->Headers = {QStringLiteral("Tunnus"), QStringLiteral("Nimi")};
    Lookup->RGNameList = {QStringLiteral("Tunnus")};
    Lookup->IndexList = {QStringLiteral("Tunnus")};
    finishCreate();
}

QString TMdiCUpdUsr::deleteQuestion() const
{
    // The translated text for key MdiCUpdUsr.C01, with the Finnish text as its default, followed
    // by key and name: for key ABC and name Test it ends in "ABC / Test ?".
    return context().Translate(QStringLiteral("MdiCUpdUsr.C01"), QStringLiteral("Poistetaanko käyttäjä|")) + EdtTunnus->text()
        + QStringLiteral(" / ") + EdtNimi->text() + QStringLiteral(" ?");
}

void TMdiCUpdUsr::afterClear()
{
    // Emptied on every clear and every show, so no password typed for one record is left on the
    // screen for the next.
    EdtSalasana->clear();
    EdtPaiva->clear();
    EdtAika->clear();
    // On a cleared form, only an administrator can tick the box; extraValues keeps the stored flag
    // for anyone else anyway.
    CBAdmin->setEnabled(context().AdminUser);
}

void TMdiCUpdUsr::afterShow(bool found)
{
    EdtSalasana->clear();
    const QVariantList &row = shownValues();
    const auto &table = binder().table();
    // Read from the shown row by column position. With no record found, both values stay invalid
    // and the fields are left empty; otherwise they show as d.M.yyyy and H:mm:ss, without leading
    // zeros.
    const QDate day = found ? row.value(table.fieldIndex(QStringLiteral("LoginPvm"))).toDate() : QDate();
    const QTime time = found ? row.value(table.fieldIndex(QStringLiteral("LoginAika"))).toTime() : QTime();
    EdtPaiva->setText(day.isValid() ? day.toString(QStringLiteral("d.M.yyyy")) : QString());
    EdtAika->setText(time.isValid() ? time.toString(QStringLiteral("H:mm:ss")) : QString());
    // A new record starts without the administrator right.
    if (!found)
        CBAdmin->setChecked(false);
}

bool TMdiCUpdUsr::mayChange() const
{
    // Anyone else may change only the record whose key, trimmed, equals the database user name
    // they are connected as.
    return context().AdminUser || EdtTunnus->text().trimmed() == context().settings.DataBase.User.trimmed();
}

QList<QPair<QString, QVariant>> TMdiCUpdUsr::extraValues() const
{
    QList<QPair<QString, QVariant>> values;
    if (!context().AdminUser) {
        // Only an administrator gives or takes the right, whatever the screen says.
        const QVariant stored = shownValues().value(binder().table().fieldIndex(QStringLiteral("Admin")));
        // The value saved is the one read from the stored row, so ticking the box has no effect
        // for a non-administrator; an invalid stored value saves as false.
        values.append({QStringLiteral("Admin"), stored.toBool()});
    }
    const QString typed = EdtSalasana->text();
    // An empty field keeps the stored password; a new user has none to keep, so the save is
    // refused.
    if (typed.isEmpty()) {
        if (!Found())
            throw SaveRefused(QStringLiteral("Anna uudelle käyttäjälle salasana."));
        // The stored password stays; one the earlier program left in plain text is
        // enciphered now.
        const QString stored = shownValues().value(binder().table().fieldIndex(QStringLiteral("Salasana"))).toString();
        // A stored value that already begins with kEncipheredPrefix, or an empty one, is left out
        // of the save.
        if (!stored.isEmpty() && !stored.startsWith(kEncipheredPrefix))
            values.append({QStringLiteral("Salasana"), EncipherStored(context().settings.Security.PassPhrase, stored)});
        return values;
    }
    // A non-empty message from PasswordProblem refuses the save, with that message as its text.
    const QString problem = store::PasswordProblem(typed);
    if (!problem.isEmpty())
        throw SaveRefused(problem);
    // Only the enciphered form, made with the workstation's pass phrase, goes to the Salasana
    // column.
    values.append({QStringLiteral("Salasana"), EncipherStored(context().settings.Security.PassPhrase, typed)});
    return values;
}

} // namespace vadov::registers
