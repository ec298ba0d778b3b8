/*
 * Builds the fixed set of table definitions once and answers lookups of tables, fields and orders
 * by name. buildTables assembles every TableDef from small helpers (text, field, req,
 * rightAligned, order, named) and from trackingTable for the shared sales-tracking layout.
 * AllTables keeps the result in a function-local static made on first call. FindTable indexes that
 * same list by upper-cased name in a second static holding pointers into it, so the list must stay
 * unchanged once built. Field and order lookups try an exact match before a case-blind one.
 */
#include "schema.h"

#include <QHash>

namespace vadov::store {

// How the unique keys were chosen: a key is unique where the data means one row per key
// value (codes of registers, one receipt row per till, receipt and row, one counter row per
// till, one translation per language, application and key, one PARAM row per key, one
// tracking record per full key, one place right per card and place) or where a save relies on
// a key violation (a translation added twice by two workstations). Event, log, work-tracking
// and net-copy tables are not unique: several rows may share a moment or a card.

int TableDef::fieldIndex(const QString &fieldName) const
{
    // Names are mostly written as declared: an exact match first spares the case-blind
    // comparison of every field before it.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName)
            return i;
    }
    // Case-blind fallback: ASLUOKKA declares "Asno", so fieldIndex("AsNo") on it misses in the
    // first pass and returns 0 here.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    // No field matched under either comparison; trackingTable relies on this -1 to tell a party
    // field that is not in the layout.
    return -1;
}

const IndexDef *TableDef::findIndex(const QString &nameOrFields) const
{
    // Only the request is trimmed; stored names and field lists are compared as declared.
    const QString wanted = nameOrFields.trimmed();
    // Unnamed orders have an empty name and are skipped here, so a blank request can never match
    // an order through its name.
    for (const IndexDef &index : indexes) {
        if (!index.name.isEmpty() && index.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &index;
    }
    // The order's whole field list, joined with ';', must match case-blind, so fields must come in
    // the order's sequence and count: "KassaNo;KNro" finds KASKUINO's second order, but "KassaNo"
    // finds only its first, and "KassaNo; KNro" finds nothing. The first order declared wins.
    for (const IndexDef &index : indexes) {
        if (index.fields.join(QLatin1Char(';')).compare(wanted, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

// Lists every field that appears in any order, in field declaration order, each once because of
// the break. For KASKUITT this gives KassaNo, KNro, KRivi, KPvm. QStringList::contains compares
// with exact case here, unlike fieldIndex.
QStringList TableDef::keyFields() const
{
    QStringList result;
    for (const FieldDef &field : fields) {
        for (const IndexDef &index : indexes) {
            if (index.fields.contains(field.name)) {
                result.append(field.name);
                break;
            }
        }
    }
    return result;
}

namespace {

using T = FieldType;

// A text field of the given width; the other helpers below copy their argument and set one flag.
FieldDef text(const char *name, int width, bool required = false)
{
    return {QString::fromLatin1(name), T::Text, width, required};
}
FieldDef field(const char *name, FieldType type, bool required = false)
{
    // Width 0 for non-text types; only text fields carry a width.
    return {QString::fromLatin1(name), type, 0, required};
}
FieldDef req(FieldDef f)
{
    f.required = true;
    return f;
}
FieldDef rightAligned(FieldDef f)
{
    f.rightAligned = true;
    return f;
}
IndexDef order(const char *fields, bool unique = false)
{
    // An unnamed order, reachable through findIndex only by its field list.
    return {QString(), QString::fromLatin1(fields).split(QLatin1Char(';')), unique};
}
IndexDef named(const char *name, const char *fields, bool unique = false)
{
    // A named order; findIndex finds it by its name or by its field list.
    return {QString::fromLatin1(name), QString::fromLatin1(fields).split(QLatin1Char(';')), unique};
}

// The record layout shared by the sales-tracking tables; `party` is the first key field
// and `description` the text field of the layout.
TableDef trackingTable(const char *name, const char *party, int partyWidth, const char *description)
{
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.fields = {
        text("Tyyppi1", 15),
        text("AsNo", 15),
        text("Myyja", 2),
        text("Laji", 3),
        text("No", 11),
        text("OsaNo", 5),
        field("RiviNo", T::Int32),
        field("RiviNo2", T::Int32),
        text(description, 60),
        text("Huomio1", 60),
        text("Huomio2", 60),
        field("MyyntiPvm", T::Date),
        text("VarastoNumero", 2),
        field("MyyntiMaara", T::Double),
        field("MyyntiHinta", T::Double),
        field("MyyntiNettoHinta", T::Double),
        field("MyyntiHintaYhteensa", T::Double),
        field("MyyntiNettoHintaYhteensa", T::Double),
        field("KateMaaraYhteensa", T::Double),
        field("KateProsentti", T::Double),
    };
    const QString partyName = QString::fromLatin1(party);
    // Myyja, AsNo and Tyyppi1 are already in the layout, so for MYYJAMYS, ASIMYS and VARMYYSE the
    // field is only made required and partyWidth goes unused.
    const int partyAt = t.fieldIndex(partyName);
    if (partyAt >= 0) {
        t.fields[partyAt].required = true;
    } else {
        // PROMYMYS keeps its commission seller in place of the seller.
        const int sellerAt = t.fieldIndex(QStringLiteral("Myyja"));
        // The party field takes Myyja's position, type Text, the given width, and is required.
        // Myyja is always in the layout above, so sellerAt is never -1.
        t.fields[sellerAt] = {partyName, T::Text, partyWidth, true};
    }
    // The party leads a single unique order. VARMYYSE, for example, gets
    // "Tyyppi1;Laji;No;OsaNo;RiviNo;RiviNo2".
    const QByteArray key = QByteArray(party) + ";Laji;No;OsaNo;RiviNo;RiviNo2";
    t.indexes = {order(key.constData(), true)};
    return t;
}

QList<TableDef> buildTables()
{
    // Tables are appended in the order AllTables returns them. Each entry gives a name, its fields
    // in column order, and its orders.
    QList<TableDef> tables;

    // Till.
    tables.append({"KASKUITT",
                   {req(field("KassaNo", T::Int16)), req(field("KNro", T::Int32)), req(field("KRivi", T::Int16)),
                    field("KTyyppi", T::UInt16), field("KPvm", T::Date), field("KKlo", T::Time), text("KTKoodi", 15),
                    text("KTNimi", 35), text("KMy", 2), field("KMaara", T::Int32), field("KHinta", T::Double),
                    field("KSumma", T::Double), field("KLvv", T::Double), text("KLvvkdi", 5), field("KRec", T::Int32),
                    field("KMaksuTapa", T::UInt16)},
                   {order("KassaNo;KNro;KRivi", true), order("KassaNo;KPvm;KNro;KRivi")}});
    // Unique on KassaNo alone, so each till has at most one counter row; the second order adds
    // KNro.
    tables.append({"KASKUINO", {req(field("KassaNo", T::Int16)), field("KNro", T::Int32)},
                   {order("KassaNo", true), order("KassaNo;KNro")}});
    // One row per stored receipt under the token its till made when the receipt was started:
    // a save tried again after a lost connection finds the first one instead of storing twice.
    tables.append({"KASTALLE", {text("Token", 38, true), req(field("KassaNo", T::Int16)), req(field("KNro", T::Int32))},
                   {order("Token", true)}});
    // Each till's receipts as a chain of signed entries, byte for byte as the till signed them,
    // and the public keys that sign them from the entry on which each came.
    tables.append({"KASKETJU",
                   {req(field("KassaNo", T::Int16)), req(field("Seq", T::Int32)), req(field("Laji", T::Int16)), field("KNro", T::Int32),
                    field("Tavut", T::Blob), field("Allekirjoitus", T::Blob), text("Tiiviste", 64)},
                   {named("FF$PRIMARY", "KassaNo;Seq", true), order("KassaNo;KNro")}});
    // Shares KASKETJU's named unique primary on KassaNo;Seq, so each till holds one key per
    // sequence number.
    tables.append({"KASAVAIN",
                   {req(field("KassaNo", T::Int16)), req(field("Seq", T::Int32)), text("Avain", 64), field("Rekisteroity", T::DateTime)},
                   {named("FF$PRIMARY", "KassaNo;Seq", true)}});
    tables.append({"KASASI",
                   {req(field("KassaNo", T::Int16)), req(field("KNro", T::Int32)), text("AsNo", 15), text("AsNimi", 35),
                    text("PostiNo", 5), text("PostiToimiPaikka", 25), text("KatuOsoite1", 30), text("KatuOsoite2", 30)},
                   {named("FF$PRIMARY", "KassaNo;KNro", true)}});

    // Products, groups and VAT codes.
    tables.append({"KASTUOTE",
                   {text("TKoodi", 15, true), text("TNimi", 35, true), field("THinta", T::Double), text("TAlvKo", 5),
                    field("TTyyppi", T::UInt16), field("TMaara", T::UInt16), field("TAika", T::Int32),
                    field("TMKLisa", T::Int16), field("TKKLisa", T::Int16), field("TYriOsallistuu", T::Int16),
                    text("TViivakoodi", 25), text("TRyhma", 15)},
                   {named("IDXKoodi", "TKoodi", true), order("TNimi"), order("TNimi;TKoodi"), order("TViivakoodi"),
                    order("TRyhma;TNimi;TKoodi")}});
    // Like KASTUOTE and KASALV, the code order is named IDXKoodi, so findIndex("IDXKoodi") finds
    // the code order of any of the three.
    tables.append({"KASRYHMA", {text("RKoodi", 10, true), text("RNimi", 35)},
                   {named("IDXKoodi", "RKoodi", true), order("RNimi;RKoodi")}});
    tables.append({"KASALV", {text("AlvKoodi", 5, true), text("AlvSelite", 35), field("AlvPros", T::Double)},
                   {named("IDXKoodi", "AlvKoodi", true), order("AlvSelite")}});

    // Sellers and the tracking tables.
    tables.append({"MYYJA",
                   {rightAligned(text("MyyjaNo", 2, true)), text("MyyjaNimi", 35), text("Katuosoite1", 30), text("KatuOsoite2", 30),
                    text("PostiNo", 5), text("PostiToimiPaikka", 25), text("Huomioitavaa1", 50),
                    text("Huomioitavaa2", 50), text("PuhNo", 15), text("MatkaPuhNo", 15), text("FaxNo", 15),
                    text("Email", 80)},
                   {order("MyyjaNo", true), order("MyyjaNimi")}});
    {
        // The single order from trackingTable is replaced: a named unique primary on the same six
        // fields plus three non-unique orders that lead with Myyja.
        TableDef sellers = trackingTable("MYYJAMYS", "Myyja", 2, "Selite");
        sellers.indexes = {named("FF$PRIMARY", "Myyja;Laji;No;OsaNo;RiviNo;RiviNo2", true), order("Myyja"),
                           named("idxTyyppi", "Myyja;Tyyppi1"), named("idxMyyntiPvm", "Myyja;MyyntiPvm")};
        tables.append(sellers);
    }
    // ASIMYS keys on AsNo. VARMYYSE keys on Tyyppi1 and names its description field Ryhma.
    // PROMYMYS keys on ProMyyjaNo, which replaces Myyja.
    tables.append(trackingTable("ASIMYS", "AsNo", 15, "Selite"));
    tables.append(trackingTable("VARMYYSE", "Tyyppi1", 15, "Ryhma"));
    tables.append(trackingTable("PROMYMYS", "ProMyyjaNo", 2, "Selite"));

    // Company, currencies and postal codes.
    tables.append({"YRITYS",
                   {text("YritysNimi", 35), text("KatuOsoite1", 35), text("KatuOsoite2", 35), text("PostiNo", 5),
                    text("PostiToimiPaikka", 25), text("YhteysHenkilo", 35), text("PuhNo", 25), text("FaxNo", 25),
                    text("AlvEhto", 20), text("ValuuttaNo1", 3), text("ValuuttaNo2", 3),
                    field("ValuuttaKerroin", T::Double), field("Kerrotaan", T::Boolean), text("Vakio", 1, true),
                    text("MatkaPuhNo", 25), text("LaskutusYhteysHenkilo", 35), field("KassaEhto", T::Int32),
                    field("KassaAle", T::Int16), field("NettoEhto", T::Int32), field("OnkoVerollinen", T::Boolean),
                    text("Email1", 80), text("Krnro", 10), text("LyTunnus", 10), text("Kotipaikka", 25),
                    text("YritysNimi2", 35), field("Lihavointi", T::Boolean), field("Valuutta2Tulostetaan", T::Boolean),
                    field("AlvProsentti", T::Double)},
                   {order("Vakio", true)}});
    // Like YRITYS, unique on the one-character required Vakio, so the table holds at most one row
    // per Vakio value.
    tables.append({"LASPARA",
                   {text("Vakio", 1, true), text("Pankki1", 25), text("Tili1", 15), text("Pankki2", 25),
                    text("Tili2", 15), text("Pankki3", 25), text("Tili3", 15)},
                   {order("Vakio", true)}});
    // ValuuttaNo is a right-aligned required text of width 3, unique; the second order sorts by
    // name and then by number.
    tables.append({"VALUUTTA",
                   {rightAligned(text("ValuuttaNo", 3, true)), text("ValuuttaNimi", 3), text("ValuuttaSelite", 25),
                    text("MaksuValuuttaNo", 1), text("KayttoValuutta", 1), field("ValuuttaKerroin", T::Double)},
                   {order("ValuuttaNo", true), order("ValuuttaNimi;ValuuttaNo")}});
    // Both fields are required; only the postal code is unique, so several codes may share a place
    // name.
    tables.append({"POSTINRO", {text("PostiNo", 5, true), text("PostiToimiPaikka", 25, true)},
                   {order("PostiNo", true), order("PostiToimiPaikka")}});

    // Users, parameters and translations.
    tables.append({"KAYTTAJA",
                   {text("Tunnus", 25, true), text("Nimi", 35, true), text("Salasana", 25), field("LoginPvm", T::Date),
                    field("LoginAika", T::Time), field("Admin", T::Boolean), field("Oikeus", T::Int16)},
                   {order("Tunnus", true), order("Nimi")}});
    // One row per Avain, with an integer and a text column for the value.
    tables.append({"PARAM", {text("Avain", 10, true), field("ArvoInt32", T::Int32), text("ArvoStr", 80)},
                   {order("Avain", true)}});
    // Unique on language, application and key; all three are required texts.
    tables.append({"KAANNOS",
                   {text("LGKieli", 3, true), text("LGSovellus", 30, true), text("LGAvain", 100, true),
                    text("LGTeksti", 255), field("LGKaytossa", T::Boolean), field("LGKaannetty", T::Int32)},
                   {order("LGKieli;LGSovellus;LGAvain", true)}});

    // Code lists, read by column position: code first, name second, a third column where used.
    tables.append({"ASIRYHMA", {text("Koodi", 5, true), text("Nimi", 35)}, {order("Koodi", true), order("Nimi")}});
    // Like ARNIMI below, a code list whose third column differs in name and width.
    tables.append({"PANIMI", {text("Koodi", 5, true), text("Nimi", 35), text("TKoodi", 20)},
                   {order("Koodi", true), order("Nimi")}});
    tables.append({"ARNIMI", {text("Koodi", 5, true), text("Nimi", 35), text("Tyyppi", 5)},
                   {order("Koodi", true), order("Nimi")}});

    // Customers.
    tables.append({"ASIAKAS",
                   {rightAligned(text("AsNo", 15, true)), text("AsRyhma", 5), text("AsNimi", 35, true), text("PostiNo", 5),
                    text("PostiToimiPaikka", 25), text("KatuOsoite1", 30), text("KatuOsoite2", 30),
                    text("YhteysHenkilo", 35), text("PuhNo", 15), text("AsLasNo", 15), text("Huomioitavaa1", 40),
                    text("Huomioitavaa2", 40), field("SyntymaAika", T::Date), field("AikaLeima", T::DateTime),
                    text("MatkaPuh", 15), text("Email1", 80), field("Laskutettu", T::Double),
                    field("LaskutettuEdVuosi", T::Double), field("SaakoMarkkinoida", T::Int16)},
                   {order("AsNo", true), order("AsNimi"), order("AsLasNo")}});
    // Every field is required and the whole row is the unique key; the order spells "Asno" as the
    // field does.
    tables.append({"ASLUOKKA", {text("Asno", 15, true), text("Luokka01", 5, true), text("Luokka02", 5, true)},
                   {order("Asno;Luokka01;Luokka02", true)}});
    // Monivalinta is a required Boolean; codes are unique.
    tables.append({"LUOKAT01", {text("Koodi", 5, true), text("Selite", 35, true), req(field("Monivalinta", T::Boolean))},
                   {order("Koodi", true)}});
    tables.append({"LUOKAT02", {text("Luokka01", 5, true), text("Koodi", 5, true), text("Selite", 35, true)},
                   {order("Luokka01;Koodi", true)}});
    tables.append({"ASKUVA", {text("AsNo", 15, true), field("AsKuva", T::Blob)}, {order("AsNo", true)}});

    // Cards and card events.
    tables.append({"KORTTI",
                   {text("KorttiNro", 16, true), text("KorttiLyh", 16, true), rightAligned(text("AsNo", 15, true)),
                    rightAligned(text("YrNo", 15)), field("AikaLeima", T::DateTime), text("PinKoodi", 8),
                    field("NaytaSaldoLCD", T::Boolean)},
                   {order("KorttiNro", true), order("AsNo"), order("KorttiLyh")}});
    // Shared by KORTTIPA and ZNetKoPa: ZNetKoPa copies this list and inserts before its last
    // field, so adding or moving a field here changes both tables and where AikaLeima lands.
    const QList<FieldDef> placeRight = {
        text("KorttiLyh", 16, true), text("Paikka", 5, true), req(field("Tyyppi", T::Int16)),
        field("VoimAlkaen", T::Date), field("VoimAsti", T::Date), field("KayntiLkm", T::Int32),
        field("KaytyLkm", T::Int32), text("AikaRyhma", 5, true), field("KayPvm", T::Date), field("KayAika", T::Time),
        field("KayUlos", T::Time), text("MsgNro", 1), field("Laskutus", T::Date), field("UusintaAika", T::Int32),
        field("Muutettu", T::Date), field("MuutettuAika", T::Time), field("Sormi", T::Int16)};
    // Unique on card and place: one place right per card and place.
    tables.append({"KORTTIPA", placeRight, {order("KorttiLyh;Paikka", true)}});
    // Shared by TILASTO and ZNetTila. Index 7 is TapNode, which ZNetTila overwrites by position,
    // so reordering the first eight fields would make that overwrite hit another field.
    const QList<FieldDef> cardEvent = {
        req(field("TapPvm", T::Date)), req(field("TapAika", T::Time)), text("TapPaikka", 5, true),
        text("TapKortti", 16, true), text("TapAsiNro", 15, true), text("TapYriNro", 15), field("TapTyyppi", T::Int16),
        text("TapNode", 3, true), field("TapLaskuPvm", T::Date), field("TapLaskuAika", T::Time),
        field("TapVara", T::Int16), field("TapAsiSum", T::Double), field("TapYriSum", T::Double)};
    // No unique order: several events may share a moment or a card.
    tables.append({"TILASTO", cardEvent, {order("TapPvm;TapAika"), order("TapKortti;TapPvm;TapAika")}});
    // Not unique; rows of a card are ordered by date and time.
    tables.append({"KOSEU",
                   {text("KorttiLyh", 16, true), text("Paikka", 5), text("AsNo", 15, true), field("Pvm", T::Date),
                    field("Aika", T::Time), field("VoimAlkaen", T::Date), field("VoimAsti", T::Date),
                    field("EdelAlkaen", T::Date), field("EdelAsti", T::Date), field("Jaljella", T::Int32),
                    field("EdelJaljella", T::Int32), field("Hinta", T::Double), text("Tunnus", 25), text("Huom", 25),
                    field("Tyyppi", T::Int16)},
                   {order("KorttiLyh;Pvm;Aika")}});

    // Work tracking.
    tables.append({"TYOMAARE", {rightAligned(text("Koodi", 3, true)), text("Selite", 30)}, {order("Koodi", true), order("Selite")}});
    // Not unique, ordered by card, date and time.
    tables.append({"TYOSEURA",
                   {text("KorttiLyh", 16, true), field("Pvm", T::Date), field("Aika", T::Time), text("AsNo", 15),
                    text("TyoMaare", 3)},
                   {order("KorttiLyh;Pvm;Aika")}});
    // Pvm and Aika are required here, unlike TYOSEURA.
    tables.append({"TYOSEUMU",
                   {text("KorttiLyh", 16, true), req(field("Pvm", T::Date)), req(field("Aika", T::Time)),
                    text("AAsno", 15), text("ATyomaare", 3), field("APvm", T::Date), field("AAika", T::Time),
                    text("Kayttaja", 25), text("Selite", 100)},
                   {order("KorttiLyh;Pvm;Aika")}});

    // Net copies.
    tables.append({"ZNetAsi",
                   {rightAligned(text("AsNo", 15, true)), text("AsRyhma", 5), text("AsNimi", 35, true), text("PostiNo", 5),
                    text("PostiToimiPaikka", 25), text("KatuOsoite1", 30), text("KatuOsoite2", 30),
                    text("YhteysHenkilo", 35), text("PuhNo", 15), text("Pankki", 25), text("TiliNo", 15),
                    text("AsLasNo", 15), text("Huomioitavaa1", 40), text("Huomioitavaa2", 40),
                    field("SyntymaAika", T::Date), field("Aikaleima", T::DateTime), field("Laskutettu", T::Double),
                    field("LaskutettuEdVuosi", T::Double), text("MatkaPuh", 15), text("Email1", 80)},
                   {order("AsNo")}});
    // Same fields as KORTTI except that AsNo and YrNo are not right-aligned; the one order is not
    // unique.
    tables.append({"ZNetKo",
                   {text("KorttiNro", 16, true), text("KorttiLyh", 16, true), text("AsNo", 15, true), text("YrNo", 15),
                    field("Aikaleima", T::DateTime), text("PinKoodi", 8), field("NaytaSaldoLCD", T::Boolean)},
                   {order("KorttiNro")}});
    {
        QList<FieldDef> netRight = placeRight;
        // placeRight has 17 fields, so AikaLeima goes in at 16, before Sormi. JaadytysPvm then
        // ends the list, giving 19 fields ending in MuutettuAika, AikaLeima, Sormi, JaadytysPvm.
        netRight.insert(netRight.size() - 1, field("AikaLeima", T::DateTime));
        netRight.append(field("JaadytysPvm", T::Date));
        tables.append({"ZNetKoPa", netRight, {order("KorttiLyh;Paikka")}});
    }
    {
        QList<FieldDef> netEvent = cardEvent;
        // Widens TapNode from 3 to 5 in the net copy and keeps it required.
        netEvent[7] = text("TapNode", 5, true);
        tables.append({"ZNetTila", netEvent, {order("TapPvm;TapAika")}});
    }

    // Report work tables.
    // When each report number of the work tables was taken: reports older than a day are done
    // with and may be removed by any build.
    tables.append({"KASRAPNO", {text("RapNo", 20, true), req(field("Luotu", T::DateTime))},
                   {order("RapNo", true), order("Luotu")}});
    // Each report work table leads with RapNo, taken in KASRAPNO, so one report's rows sit
    // together under its number. Only TMPKAS01 is unique, on RapNo and Vakio.
    tables.append({"TMPKAS01",
                   {text("RapNo", 20, true), text("Vakio", 1, true), text("Otsikko", 40), text("Aikarajat", 40),
                    field("Yhteensa", T::Double), field("Vero", T::Double), field("KassaNo", T::Int16)},
                   {order("RapNo;Vakio", true)}});
    // Not unique: several rows may share report, VAT code and description.
    tables.append({"TMPKAS02",
                   {text("RapNo", 20, true), text("AlvKoodi", 3, true), text("AlvKoodiSelite", 25), text("Selite", 20),
                    field("Veroton", T::Double), field("Vero", T::Double), field("Yhteensa", T::Double)},
                   {order("RapNo;AlvKoodi;Selite")}});
    // Spells Knro where KASKUITT has KNro; fieldIndex's case-blind pass finds either spelling.
    tables.append({"TMPKAS03",
                   {text("RapNo", 20, true), req(field("Knro", T::Int32)), field("KRivi", T::Int16),
                    field("KPvm", T::Date), field("KKlo", T::Time), text("KTNimi", 35), text("KMy", 5),
                    field("KMaara", T::Int32), field("KHinta", T::Double), field("KSumma", T::Double),
                    field("KLvv", T::Double), text("KLvvKoodi", 5)},
                   {order("RapNo;KTNimi"), order("RapNo;Knro;KRivi")}});
    // Ordered by report and receipt number, not unique.
    tables.append({"TMPKAS04",
                   {text("RapNo", 20, true), req(field("Knro", T::Int32)), text("Selite", 35),
                    field("Yhteensa", T::Double), field("AlvYhteensa", T::Double), text("AsNo", 15),
                    text("AsNimi", 35)},
                   {order("RapNo;Knro")}});
    return tables;
}

} // namespace

// The list is built on the first call; function-local static initialization runs once even with
// concurrent first calls, and the reference stays valid for the rest of the program.
const QList<TableDef> &AllTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef *FindTable(const QString &name)
{
    // The lambda runs once and calls AllTables, so the list exists before its element addresses
    // are stored. The pointers stay valid because that list is a static const that is never
    // changed.
    static const QHash<QString, const TableDef *> byName = [] {
        QHash<QString, const TableDef *> map;
        for (const TableDef &t : AllTables())
            map.insert(t.name.toUpper(), &t);
        return map;
    }();
    // Keys and requests are upper-cased the same way and the request is trimmed, so FindTable("
    // znettila ") returns ZNetTila. An unknown name gives nullptr.
    return byName.value(name.trimmed().toUpper(), nullptr);
}

} // namespace vadov::store

