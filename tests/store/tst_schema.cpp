/*
 * Tests the declared schema and how it is built in each engine. The pure checks on `FindTable`,
 * `AllTables`, `findIndex` and field order need no database. The engine-row tests use a fresh
 * `TestDatabase` to check that schema creation can be repeated, that unique keys reject duplicates
 * with `DbError`, and that a name-range query is planned over the `asiakas_asnimi` index without a
 * sort. The SQLite-only tests open the embedded file through `PlainSqlite`, a bare Qt SQLite
 * connection. They show that the file can be read and changed outside the program, that an older
 * file is upgraded on open, and that opening a current file does not wait on another connection's
 * write.
 */
#include "support/testdatabase.h"

#include "store/schema.h"
#include "store/tablecursor.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    void embeddedFileWorksWithOtherTools();
    void olderEmbeddedFileIsBroughtUpToDate();
    void openingCurrentFileTakesNoWriteLock();
};

namespace {

// A connection to the embedded file as any SQLite tool has it: none of the program's own
// functions registered.
class PlainSqlite {
public:
    // Each instance registers its own connection under a fresh UUID name, so it never clashes with
    // the program's connections or another `PlainSqlite`.
    explicit PlainSqlite(const QString &file) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
    }
    // The handle used for `close` is a temporary that is gone before `removeDatabase`, so no
    // handle to the connection is still alive when it is removed.
    ~PlainSqlite()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A failed statement is only logged, and the returned query then yields no rows.
    QSqlQuery run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        return q;
    }
    QString value(const QString &sql)
    {
        QSqlQuery q = run(sql);
        // "<no row>" keeps an empty result apart from an empty value when results are compared.
        return q.next() ? q.value(0).toString() : QString("<no row>");
    }

private:
    QString m_name;
};

QString fileOf(const test::TestDatabase &t)
{
    // The embedded file lives at `serverName/alias.db`, so for SQLite the server name is a folder.
    return QDir(t.settings().serverName).filePath(t.settings().alias + ".db");
}

// Walks `ASIAKAS` in `AsNimi` order through a cursor, so the result shows the order the program's
// own key gives.
QStringList namesInOrder(Database &db)
{
    TableCursor c(db, "ASIAKAS");
    c.setIndexFieldNames("AsNimi");
    c.open();
    QStringList names;
    for (c.first(); !c.eof(); c.next())
        names.append(c.text("AsNimi"));
    return names;
}

} // namespace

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
    // The list mixes field lists with index names such as `FF$PRIMARY` and `IDXKoodi`, and spells
    // some table and field names in different case ("Postinro"/"PostiNro", "Asno"), so every one
    // of them must still resolve.
    for (const auto &[tableName, order] : orders) {
        const TableDef *table = FindTable(tableName);
        QVERIFY2(table, qPrintable(tableName));
        QVERIFY2(table->findIndex(order), qPrintable(tableName + " " + order));
    }
    // Index names resolve to their field lists: `IDXKoodi` to `TKoodi` alone, `idxMyyntiPvm` to
    // `Myyja` then `MyyntiPvm`.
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
    // Only the leading fields are compared; fields after them may be anything.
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
    // Creating the test database already built every declared table, so the repeated
    // `ensureSchema` must leave the count unchanged.
    QCOMPARE(t.db().countExistingTables(), static_cast<int>(AllTables().size()));
    t.db().ensureSchema(); // a second run finds everything there
    QCOMPARE(t.db().countExistingTables(), static_cast<int>(AllTables().size()));
    // Every table opens and walks, every declared order included.
    for (const TableDef &table : AllTables()) {
        // Tables are opened by their lower-cased names, so cursor table names have to match
        // regardless of case.
        TableCursor cursor(t.db(), table.name.toLower());
        for (const IndexDef &index : table.indexes) {
            // One cursor is reopened once per declared index with that index's field list. Each
            // table is new and empty, so every open lands at `eof`.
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
    // The second key differs only in case. The `KAANNOS` unique key treats it as a duplicate, so
    // its post must throw `DbError`, and the pending append is cancelled before the next use of
    // the cursor.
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
    // Only the first translation row was stored.
    QCOMPARE(kaannos.recordCount(), 1);

    TableCursor rows(t.db(), "KASKUITT");
    rows.open();
    // Both rows carry the same `KassaNo`, `KNro` and `KRivi`; the engine stores the first and must
    // reject the second.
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
    // This mirrors a prefix search: key at or above the prefix and below the prefix followed by
    // U+FFFF, ordered by key then `vrowid`. An index on (key, `vrowid`) can then serve both the
    // range and the order.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= ? AND %2 < ? ORDER BY %2, \"vrowid\" LIMIT 50")
                            .arg(TableSql(asiakas), KeyColumnSql(name));
    QString plan;
    if (engine == "sqlite") {
        // In SQLite's `EXPLAIN QUERY PLAN` output, the step text is in the fourth column.
        auto q = t.db().exec("EXPLAIN QUERY PLAN " + sql, {"M\u00C5", "M\u00C5\uFFFF"});
        while (q.next())
            plan += q.value(3).toString() + '\n';
    } else {
        // With sequential and bitmap scans switched off, PostgreSQL plans an index scan where an
        // index fits the query, so the plan shows whether `asiakas_asnimi` fits.
        t.db().exec("SET enable_seqscan = off");
        t.db().exec("SET enable_bitmapscan = off");
        // Plain `EXPLAIN` is run here without bound values, so both placeholders become the
        // literal 'M'.
        auto q = t.db().exec("EXPLAIN " + QString(sql).replace("?", "'M'"));
        while (q.next())
            plan += q.value(0).toString() + '\n';
    }
    QVERIFY2(plan.contains("asiakas_asnimi", Qt::CaseInsensitive), qPrintable(plan));
    // A temporary B-tree in the SQLite plan or a Sort node in the PostgreSQL plan would mean the
    // `ORDER BY` was not met by the index.
    QVERIFY2(!plan.contains("TEMP B-TREE", Qt::CaseInsensitive) && !plan.contains("Sort", Qt::CaseSensitive), qPrintable(plan));
}

void TstSchema::embeddedFileWorksWithOtherTools()
{
    test::TestDatabase t("sqlite");
    // `AsNo` is padded to 15 characters (14 blanks and the digit), as the program stores it.
    test::AddRow(t.db(), "ASIAKAS", {{"AsNo", "              1"}, {"AsNimi", "Öhman"}});
    test::AddRow(t.db(), "ASIAKAS", {{"AsNo", "              2"}, {"AsNimi", "Aalto"}});
    {
        // Reading, changing and checking the file without the program.
        PlainSqlite tool(fileOf(t));
        // The outside tool uses lower-case table and column names, the form in which the program
        // creates them in the file.
        QCOMPARE(tool.value("SELECT count(*) FROM asiakas"), QStringLiteral("2"));
        QCOMPARE(tool.run("UPDATE asiakas SET asnimi = 'ärrä' WHERE asno = '              2'").numRowsAffected(), 1);
        tool.run("INSERT INTO asiakas (asno, asnimi) VALUES ('              3', 'Zetor')");
        QCOMPARE(tool.value("PRAGMA integrity_check"), QStringLiteral("ok"));
        // The keys a tool computes are the program's: Finnish order, case-blind.
        QCOMPARE(tool.value("SELECT group_concat(asnimi, ',') FROM (SELECT asnimi FROM asiakas ORDER BY asnimi_k)"),
                 QStringLiteral("Zetor,ärrä,Öhman"));
    }
    // The program's own cursor sees the tool's update and insert in the same order: Z before ä,
    // and ä before Ö.
    QCOMPARE(namesInOrder(t.db()), (QStringList{"Zetor", "ärrä", "Öhman"}));
    TableCursor c(t.db(), "ASIAKAS");
    c.setIndexFieldNames("AsNimi");
    c.open();
    // Upper-case "ÄRRÄ" finds the row the tool wrote as "ärrä".
    QVERIFY(c.findKey({"ÄRRÄ"}));
}

void TstSchema::olderEmbeddedFileIsBroughtUpToDate()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("OLD.db");
    {
        // A customer table as an earlier version made it: another key expression, no version.
        PlainSqlite tool(file);
        QStringList columns;
        for (const FieldDef &f : FindTable("ASIAKAS")->fields)
            columns.append('"' + f.name.toLower() + '"');
        // Columns follow the current field list, lower-cased and quoted, plus `vrowid` as the row
        // id and a generated key column built with `upper()`.
        tool.run("CREATE TABLE asiakas (" + columns.join(", ")
                 + ", vrowid INTEGER PRIMARY KEY, asnimi_k GENERATED ALWAYS AS (upper(asnimi)) VIRTUAL)");
        tool.run("CREATE INDEX asiakas_asnimi ON asiakas (asnimi_k, vrowid)");
        // Explicit row ids 7 and 9 let the test check later that the upgrade keeps them.
        tool.run("INSERT INTO asiakas (vrowid, asno, asnimi) VALUES (7, '              1', 'Öhman'), (9, '              2', 'aalto')");
    }
    ConnectionSettings settings;
    settings.alias = "OLD";
    settings.serverName = dir.path();
    {
        Database db(settings);
        // Opening upgrades the file: afterwards every declared table exists, not only `asiakas`.
        db.open();
        QCOMPARE(db.countExistingTables(), static_cast<int>(AllTables().size()));
        QCOMPARE(namesInOrder(db), (QStringList{"aalto", "Öhman"}));
        test::AddRow(db, "ASIAKAS", {{"AsNo", "              3"}, {"AsNimi", "Mäki"}});
        // Mäki falls between the two old rows, so a row added after the upgrade joins the same
        // order as the carried-over ones.
        QCOMPARE(namesInOrder(db), (QStringList{"aalto", "Mäki", "Öhman"}));
    }
    PlainSqlite tool(file);
    // The upgraded file carries the current schema version in SQLite's `user_version`.
    QCOMPARE(tool.value("PRAGMA user_version"), QString::number(kSchemaVersion));
    QCOMPARE(tool.value("SELECT group_concat(vrowid, ',') FROM asiakas WHERE vrowid < 10"), QStringLiteral("7,9")); // row ids kept
    // No schema object whose name ends in "old" after at least one other character remains in
    // `sqlite_master`.
    QCOMPARE(tool.value("SELECT count(*) FROM sqlite_master WHERE name LIKE '%_old'"), QStringLiteral("0"));
    QCOMPARE(tool.value("PRAGMA integrity_check"), QStringLiteral("ok"));
}

void TstSchema::openingCurrentFileTakesNoWriteLock()
{
    test::TestDatabase t("sqlite");
    // Another workstation is in the middle of a save.
    auto writer = t.connectAgain();
    writer->beginTransaction();
    test::AddRow(*writer, "PARAM", {{"Avain", "X"}, {"ArvoInt32", 1}});
    ConnectionSettings settings = t.settings();
    // A one-second lock timeout keeps the test short if opening did have to wait for the writer.
    settings.lockTimeoutSeconds = 1;
    Database opening(settings);
    opening.open(); // reads the version only: no wait, no "database is locked"
    // Every table is seen even though the writer's transaction is still open.
    QCOMPARE(opening.countExistingTables(), static_cast<int>(AllTables().size()));
    // The writer's row is discarded, so nothing of it reaches the file.
    writer->rollback();
}

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
