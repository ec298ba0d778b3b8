#include "support/testdatabase.h"

#include "store/schema.h"
#include "store/tablecursor.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::store;

class TstSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyOrderHasAnIndex();
    void codeListsKeepFieldOrder();
    void createsEverythingOnce_data() { test::AddEngineRows(); }
    void createsEverythingOnce();
    void uniqueKeysRefuseDuplicates_data() { test::AddEngineRows(); }
    void uniqueKeysRefuseDuplicates();
    void prefixSearchUsesIndex_data() { test::AddEngineRows(); }
    void prefixSearchUsesIndex();
};

void TstSchema::everyOrderHasAnIndex()
{
    // Lookup orders and index names that windows open tables with.
    const QList<QPair<QString, QString>> orders = {
        {"KASKUITT", "KassaNo;KNro;KRivi"}, {"KASKUITT", "KassaNo;KPvm;KNro;KRivi"}, {"KASKUINO", "KassaNo;KNro"},
        {"KASKUINO", "KassaNo"}, {"KASASI", "FF$PRIMARY"}, {"KASASI", "KassaNo;KNro"}, {"KASTUOTE", "IDXKoodi"},
        {"KASTUOTE", "TKoodi"}, {"KASTUOTE", "TNimi"}, {"KASTUOTE", "TViivakoodi"}, {"KASTUOTE", "TNimi;TKoodi"},
        {"KASTUOTE", "TRyhma;TNimi;TKoodi"}, {"KASRYHMA", "IDXKoodi"}, {"KASRYHMA", "RNimi;RKoodi"},
        {"KASALV", "IDXKoodi"}, {"KASALV", "AlvKoodi"}, {"MYYJA", "MyyjaNo"}, {"MYYJA", "MyyjaNimi"},
        {"MYYJAMYS", "Myyja"}, {"MYYJAMYS", "FF$PRIMARY"}, {"MYYJAMYS", "idxTyyppi"}, {"MYYJAMYS", "idxMyyntiPvm"},
        {"MYYJAMYS", "Myyja;Laji;No;OsaNo;RiviNo;RiviNo2"}, {"ASIMYS", "AsNo;Laji;No;OsaNo;RiviNo;RiviNo2"},
        {"YRITYS", "Vakio"}, {"LASPARA", "Vakio"}, {"VALUUTTA", "ValuuttaNo"}, {"VALUUTTA", "ValuuttaNimi;ValuuttaNo"},
        {"Postinro", "PostiNo"}, {"PostiNro", "PostiToimiPaikka"}, {"KAYTTAJA", "Tunnus"}, {"PARAM", "Avain"},
        {"KAANNOS", "LGKieli;LGSovellus;LGAvain"}, {"ASIAKAS", "AsNo"}, {"ASIAKAS", "AsNimi"},
        {"ASLUOKKA", "Asno;Luokka01;Luokka02"}, {"LUOKAT01", "Koodi"}, {"LUOKAT02", "Luokka01;Koodi"},
        {"ASKUVA", "AsNo"}, {"KORTTI", "AsNo"}, {"KORTTI", "KorttiNro"}, {"KORTTI", "KorttiLyh"},
        {"KORTTIPA", "KorttiLyh;Paikka"}, {"TILASTO", "TapPvm;TapAika"}, {"KOSEU", "KorttiLyh;Pvm;Aika"},
        {"TYOMAARE", "Koodi"}, {"TYOSEURA", "KorttiLyh;Pvm;Aika"}, {"TYOSEUMU", "KorttiLyh;Pvm;Aika"},
        {"ZNetAsi", "AsNo"}, {"ZNetKo", "KorttiNro"}, {"ZNetKoPa", "KorttiLyh;Paikka"}, {"ZNetTila", "TapPvm;TapAika"},
        {"TMPKAS01", "RapNo;Vakio"}, {"TMPKAS02", "RapNo;AlvKoodi;Selite"}, {"TMPKAS03", "RapNo;KTNimi"},
        {"TMPKAS03", "RapNo;Knro;KRivi"}, {"TMPKAS04", "RapNo;Knro"}, {"ASIRYHMA", "Koodi"}, {"PANIMI", "Koodi"},
        {"ARNIMI", "Koodi"}, {"VARMYYSE", "Tyyppi1;Laji;No;OsaNo;RiviNo;RiviNo2"},
        {"PROMYMYS", "ProMyyjaNo;Laji;No;OsaNo;RiviNo;RiviNo2"},
    };
    for (const auto &[tableName, order] : orders) {
        const TableDef *table = FindTable(tableName);
        QVERIFY2(table, qPrintable(tableName));
        QVERIFY2(table->findIndex(order), qPrintable(tableName + " " + order));
    }
    QCOMPARE(FindTable("KASTUOTE")->findIndex("IDXKoodi")->fields, QStringList{"TKoodi"});
    QCOMPARE(FindTable("MYYJAMYS")->findIndex("idxMyyntiPvm")->fields, (QStringList{"Myyja", "MyyntiPvm"}));
    QVERIFY(!FindTable("NOSUCH"));
}

void TstSchema::codeListsKeepFieldOrder()
{
    // The code-list loader reads by position: code first, name second, extra third.
    const QList<QPair<QString, QStringList>> expected = {
        {"KASRYHMA", {"RKoodi", "RNimi"}}, {"KASALV", {"AlvKoodi", "AlvSelite"}}, {"ASIRYHMA", {"Koodi", "Nimi"}},
        {"PANIMI", {"Koodi", "Nimi", "TKoodi"}}, {"ARNIMI", {"Koodi", "Nimi", "Tyyppi"}}, {"KASTUOTE", {"TKoodi", "TNimi"}},
    };
    for (const auto &[tableName, fields] : expected) {
        const TableDef *table = FindTable(tableName);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(table->fields[i].name, fields[i]);
    }
}

void TstSchema::createsEverythingOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    QCOMPARE(t.db().countExistingTables(), static_cast<int>(AllTables().size()));
    t.db().ensureSchema(); // a second run finds everything there
    QCOMPARE(t.db().countExistingTables(), static_cast<int>(AllTables().size()));
    // Every table opens and walks, every declared order included.
    for (const TableDef &table : AllTables()) {
        TableCursor cursor(t.db(), table.name.toLower());
        for (const IndexDef &index : table.indexes) {
            cursor.setIndexFieldNames(index.fields.join(';'));
            cursor.open();
            QVERIFY(cursor.eof());
            cursor.close();
        }
    }
}

void TstSchema::uniqueKeysRefuseDuplicates()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor kaannos(t.db(), "KAANNOS");
    kaannos.open();
    for (const QString &key : {QStringLiteral("MdiCUpdAlv.Title"), QStringLiteral("mdicupdalv.title")}) {
        kaannos.append();
        kaannos.setValue("LGKieli", "ENG");
        kaannos.setValue("LGSovellus", "Portela");
        kaannos.setValue("LGAvain", key);
        kaannos.setValue("LGTeksti", "ALV-Koodin päivitys");
        if (key.startsWith('M')) {
            kaannos.post();
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, kaannos.post());
            kaannos.cancel();
        }
    }
    QCOMPARE(kaannos.recordCount(), 1);

    TableCursor rows(t.db(), "KASKUITT");
    rows.open();
    for (int i = 0; i < 2; ++i) {
        rows.append();
        rows.setValue("KassaNo", 1);
        rows.setValue("KNro", 7);
        rows.setValue("KRivi", 1);
        if (i == 0)
            rows.post();
        else
            QVERIFY_THROWS_EXCEPTION(DbError, rows.post());
    }
}

void TstSchema::prefixSearchUsesIndex()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    const TableDef &asiakas = *FindTable("ASIAKAS");
    const FieldDef &name = asiakas.fields[asiakas.fieldIndex("AsNimi")];
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= ? AND %2 < ? ORDER BY %2, \"vrowid\" LIMIT 50")
                            .arg(TableSql(asiakas), KeyColumnSql(name));
    QString plan;
    if (engine == "sqlite") {
        auto q = t.db().exec("EXPLAIN QUERY PLAN " + sql, {"M\u00C5", "M\u00C5\uFFFF"});
        while (q.next())
            plan += q.value(3).toString() + '\n';
    } else {
        t.db().exec("SET enable_seqscan = off");
        t.db().exec("SET enable_bitmapscan = off");
        auto q = t.db().exec("EXPLAIN " + QString(sql).replace("?", "'M'"));
        while (q.next())
            plan += q.value(0).toString() + '\n';
    }
    QVERIFY2(plan.contains("asiakas_asnimi", Qt::CaseInsensitive), qPrintable(plan));
    QVERIFY2(!plan.contains("TEMP B-TREE", Qt::CaseInsensitive) && !plan.contains("Sort", Qt::CaseSensitive), qPrintable(plan));
}

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
