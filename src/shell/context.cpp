/*
 * Holds a workstation's shared state and services: the settings file, the database, the message
 * service, a message client made on demand and the report timer. Each translation builds a
 * localizer over the current database. FindAsi reads one customer row by number. guarded runs a
 * database operation and turns its exceptions into one error message.
 */
#include "context.h"

#include "store/lookups.h"

#include "localize.h"

#include "core/keyforms.h"
#include "store/tablecursor.h"

namespace vadov::shell {

CompanyHeader ReadCompanyHeader(store::Database &db)
{
    CompanyHeader h;
    const std::optional<store::CompanyRow> row = store::ReadCompany(db);
    // Without a company row every field stays empty.
    if (!row)
        return h;
    // Each text is cut to its fixed width, e.g. a 40-character name keeps its first 35.
    h.YritysNimi = row->name.left(35);
    h.YritysNimi2 = row->name2.left(35);
    h.YhteysHenkilo = row->contact.left(35);
    h.KatuOsoite1 = row->address1.left(35);
    h.KatuOsoite2 = row->address2.left(35);
    h.PostiNo = row->postCode.left(5);
    h.PostiToimiPaikka = row->postOffice.left(25);
    h.PuhNo = row->phone.left(25);
    h.MatkaPuhNo = row->mobile.left(25);
    h.LaskutusYhteysHenkilo = row->billingContact.left(35);
    h.AlvEhto = row->vatTerms.left(20);
    h.LyTunnus = row->businessId.left(10);
    h.Kotipaikka = row->domicile.left(25);
    return h;
}

// The settings file's failure callback looks up m_messages when it is called, so a service given
// later by setMessages is the one that shows a failed write.
WorkstationContext::WorkstationContext(Settings s, QString settingsPath, QString dir)
    : settings(std::move(s)), programDir(std::move(dir)),
      m_settingsFile(std::move(settingsPath), [this](const QString &message) { m_messages->information(nullptr, message); }),
      m_messages(std::make_unique<DialogMessageService>()), m_timerRunRep(std::make_unique<QTimer>())
{
    m_timerRunRep->setObjectName(QStringLiteral("TimerRunRep"));
    m_timerRunRep->setInterval(500);
    m_timerRunRep->setSingleShot(true);
}

void WorkstationContext::RequestReport(int kind, const QString &arg1, const QString &arg2, const QString &arg3, int mode)
{
    reportRequest = {kind, arg1, arg2, arg3, mode};
    // start() on a running timer restarts it, so repeated requests within 500 ms are served once,
    // with the last request's arguments.
    m_timerRunRep->start();
}

WorkstationContext::~WorkstationContext() = default;

MessageClient &WorkstationContext::messageClient()
{
    // Made on first use; its settings writes go through WriteIni and so reach the settings file.
    if (!m_messageClient) {
        m_messageClient = std::make_unique<MessageClient>(
            settings, [this](const QString &section, const QString &key, const QString &value) { WriteIni(section, key, value); });
    }
    return *m_messageClient;
}

bool WorkstationContext::WriteIni(const QString &section, const QString &key, const QString &value) const
{
    return m_settingsFile.WriteIni(section, key, value);
}

QString WorkstationContext::Translate(const QString &key, const QString &finnish, const QString &application)
{
    // A new localizer for each call, on whatever database is set now, in the current settings'
    // language.
    TLyxLocalize localize(m_database.get(), nullptr);
    localize.Language = settings.Defaults.Language;
    localize.Sovellus = application;
    return localize.Translate(key, finnish);
}

TextOf WorkstationContext::Texts(const QString &application)
{
    return [this, application](const QString &key, const QString &finnish) { return Translate(key, finnish, application); };
}

void WorkstationContext::TranslateWindow(QWidget *window, const QString &application)
{
    TLyxLocalize localize(m_database.get(), window);
    localize.Language = settings.Defaults.Language;
    localize.Sovellus = application;
    localize.TranslateWindow();
}

FoundCustomer WorkstationContext::FindAsi(const QString &asNo)
{
    FoundCustomer found;
    store::TableCursor c(database(), QStringLiteral("ASIAKAS"));
    c.setIndexFieldNames(QStringLiteral("AsNo"));
    c.open();
    // The number is padded by PadKey15 before the lookup. Without a match the defaults are
    // returned, 100 for the share.
    if (!c.findKey({PadKey15(asNo)}))
        return found;
    found.AsNimi = c.text(QStringLiteral("AsNimi"));
    found.AsRyhma = c.text(QStringLiteral("AsRyhma"));
    found.AsLasNo = c.text(QStringLiteral("AsLasNo"));
    found.Huomioitavaa1 = c.text(QStringLiteral("Huomioitavaa1"));
    found.Huomioitavaa2 = c.text(QStringLiteral("Huomioitavaa2"));
    // An empty share counts as the customer paying everything.
    found.LaskutettuEdVuosi = c.isNull(QStringLiteral("LaskutettuEdVuosi")) ? 100.0 : c.value(QStringLiteral("LaskutettuEdVuosi")).toDouble();
    return found;
}

QString WorkstationContext::OutageText()
{
    // A fixed Finnish text that does not pass through Translate.
    return QStringLiteral("Tämä toiminto tarvitsee tietokannan: yritä uudelleen, kun yhteys palaa. Kortin käynnit, saldon käyttö ja "
                          "rekisterit odottavat yhteyttä, jottei saldoa käytetä kahdesti; kassa myy sillä välin omaan jonoonsa.");
}

bool WorkstationContext::guarded(QWidget *parent, const std::function<void()> &operation)
{
    try {
        // A connection failure adds the outage text to its message. Program errors and standard
        // exceptions show their own text. Anything else propagates to the caller.
        operation();
        return true;
    } catch (const store::ConnectionError &e) {
        m_messages->error(parent, e.message() + QStringLiteral("\n\n") + OutageText());
    } catch (const Error &e) {
        m_messages->error(parent, e.message());
    } catch (const std::exception &e) {
        // A library's own failure: shown as it is, the program goes on.
        m_messages->error(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace vadov::shell
