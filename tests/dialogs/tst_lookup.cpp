/*
 * Dialog tests for the single-table search (TLookUpDlg showing TFHaku) and the master-detail
 * search (TDBMDHaku showing TFDBHaku), each run against a fresh test::Workstation database. Each
 * test fills tables, configures a lookup and queues a callback with QTimer before it calls
 * Execute. The modal loop inside Execute runs that callback, which types search text, presses keys
 * and records grid contents, then rejects the dialog if it is still open so that Execute returns.
 * Results are checked afterwards through Value, RetValList, KeyIndex and the onError callback.
 * QTEST_MAIN creates the QApplication that modal dialogs and activeModalWidget need.
 */
#include "support/workstation.h"

#include "dialogs/lookup.h"
#include "dialogs/mdlookup.h"
#include "shell/radiogroup.h"
#include "store/tablecursor.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace vadov;
using namespace vadov::dialogs;

namespace {

void addCustomers(store::Database &db, const QStringList &names)
{
    store::Transaction tx(db);
    store::TableCursor c(db, "ASIAKAS");
    c.open();
    int n = 0;
    for (const QString &name : names) {
        c.append();
        // AsNo is the running number right-justified to 15 characters, and PostiNo is 33100 plus
        // that number, so the fifth customer gets postcode 33105.
        c.setValue("AsNo", QString::number(++n).rightJustified(15));
        c.setValue("AsNimi", name);
        c.setValue("PostiNo", QStringLiteral("%1").arg(33100 + n));
        c.post();
    }
    tx.commit();
}

void addProducts(store::Database &db, const QStringList &codes)
{
    // Unlike addCustomers, this posts its rows without an explicit transaction.
    store::TableCursor c(db, "KASTUOTE");
    c.open();
    for (const QString &code : codes) {
        c.append();
        c.setValue("TKoodi", code);
        c.setValue("TNimi", QString("Tuote " + code));
        c.post();
    }
}

// Reads only the rows the model currently holds, so on a lazily loaded grid it sees just the
// fetched part.
QStringList column(QTableView *grid, int col)
{
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts.append(grid->model()->index(r, col).data().toString());
    return texts;
}

// Runs `interact` on the search window once it is shown, then lets Execute return.
void whenShown(const std::function<void(TFHaku &)> &interact)
{
    // A zero-delay timer fires only once the event loop runs, which first happens inside Execute's
    // modal loop, so the timer must be queued before Execute is called; a failing QVERIFY here
    // returns only from this lambda.
    QTimer::singleShot(0, [interact] {
        auto *dialog = qobject_cast<TFHaku *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        interact(*dialog);
        // Without this reject, a callback that leaves the dialog open would keep Execute blocked
        // for good.
        if (dialog->isVisible())
            dialog->reject();
    });
}

std::unique_ptr<TLookUpDlg> customerLookup(store::Database &db)
{
    // Headers name the two LookupDisplay columns, and IndexList gives one sort order per KeyIndex;
    // here 1 selects name order.
    auto lookup = std::make_unique<TLookUpDlg>("LookUpAsiakas");
    lookup->Database = &db;
    lookup->TableName = "ASIAKAS";
    lookup->LookupDisplay = "AsNo;AsNimi";
    lookup->Headers = QStringList{"Numero", "Nimi"};
    lookup->LookupField = "AsNo";
    lookup->IndexList = QStringList{"AsNo", "AsNimi"};
    lookup->KeyIndex = 1;
    // NoSuchField is not a column, and the test expects an empty string in its RetValList slot.
    lookup->RetFldList = QStringList{"AsNimi", "PostiNo", "NoSuchField"};
    lookup->FormCaption = "Asiakashaku";
    return lookup;
}

} // namespace

class TstLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows come from test::AddEngineRows, one per engine name.
    void prefixSearchAndPick_data() { test::AddEngineRows(); }
    void prefixSearchAndPick();
    void rightAlignedNumbersAreFound();
    void escapeKeepsValueDef();
    void orderChangeIsRemembered();
    void codePrefixAndNumericOrders();
    void gridLoadsLazily();
    void translatesItsTexts();
    void databaseErrorKeepsDialogOpen();
    void errorWhileScrollingIsShown();
    void masterDetailPicksACard();
};

void TstLookup::prefixSearchAndPick()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    addCustomers(w.database.db(), {"Virtanen Matti", "mäkinen anna", "MÄKELÄ PEKKA", "Makkonen Ari", "Mäki Eino", "Östman Ulla"});
    auto lookup = customerLookup(w.database.db());
    QStringList shown;
    whenShown([&](TFHaku &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Asiakashaku"));
        QVERIFY(d.EdtHaku->isEnabled());
        QCOMPARE(d.RGJarjestys->itemIndex(), 1);
        // All six customers show before anything is typed.
        QCOMPARE(d.DBGrid1->model()->rowCount(), 6);
        QCOMPARE(d.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nimi"));
        // The search ignores case, including ä against Ä, but does not fold ä to a, so Makkonen is
        // left out; the matches come in name order: MÄKELÄ, Mäki, mäkinen.
        d.EdtHaku->setText("mä");
        shown = column(d.DBGrid1, 1);
        // Down moves from MÄKELÄ PEKKA to Mäki Eino, the fifth customer added, so Value is "5"
        // padded to 15 and its PostiNo is 33105.
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    QVERIFY(lookup->Execute());
    QCOMPARE(shown, (QStringList{"MÄKELÄ PEKKA", "Mäki Eino", "mäkinen anna"}));
    QCOMPARE(lookup->Value, QString("5").rightJustified(15));
    QCOMPARE(lookup->RetValList, (QStringList{"Mäki Eino", "33105", ""}));
}

void TstLookup::rightAlignedNumbersAreFound()
{
    test::Workstation w("sqlite");
    addCustomers(w.database.db(), {"Yksi", "Kaksi"});
    // Customers 3 to 12 include 10, 11 and 12, which share the typed prefix "1" as plain text but
    // not in their right-aligned stored form.
    for (int n = 3; n <= 12; ++n)
        test::AddRow(w.database.db(), "ASIAKAS", {{"AsNo", QString::number(n).rightJustified(15)}, {"AsNimi", "Muu"}});
    auto lookup = customerLookup(w.database.db());
    lookup->KeyIndex = 0; // by number
    QStringList shown;
    whenShown([&](TFHaku &d) {
        d.EdtHaku->setText("1");
        shown = column(d.DBGrid1, 0);
        // Enter in the search field picks the current row.
        QTest::keyClick(d.EdtHaku, Qt::Key_Return);
    });
    QVERIFY(lookup->Execute());
    QCOMPARE(shown, QStringList{QString("1").rightJustified(15)});
    QCOMPARE(lookup->Value, QString("1").rightJustified(15));
}

void TstLookup::escapeKeepsValueDef()
{
    test::Workstation w("sqlite");
    addCustomers(w.database.db(), {"Virtanen Matti"});
    auto lookup = customerLookup(w.database.db());
    // ValueDef prefills the search field, and Escape then returns true with Value set to it.
    lookup->ValueDef = "VIR";
    QString searched;
    whenShown([&](TFHaku &d) {
        searched = d.EdtHaku->text();
        QTest::keyClick(d.EdtHaku, Qt::Key_Escape);
    });
    QVERIFY(lookup->Execute()); // true: the value is the default
    QCOMPARE(searched, QStringLiteral("VIR"));
    QCOMPARE(lookup->Value, QStringLiteral("VIR"));

    lookup->ValueDef.clear();
    // Without a ValueDef, Escape makes Execute return false and leaves Value empty.
    whenShown([&](TFHaku &d) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); });
    QVERIFY(!lookup->Execute());
    QCOMPARE(lookup->Value, QString());
}

void TstLookup::orderChangeIsRemembered()
{
    test::Workstation w("sqlite");
    addCustomers(w.database.db(), {"Bertta", "Aatu"});
    auto lookup = customerLookup(w.database.db());
    QStringList byNumber;
    whenShown([&](TFHaku &d) {
        d.EdtHaku->setText("zzz");
        // Picking another order clears the search text, so all rows show, by number: Bertta was
        // added first.
        d.RGJarjestys->setItemIndex(0);
        QCOMPARE(d.EdtHaku->text(), QString()); // emptied for the new order
        byNumber = column(d.DBGrid1, 1);
    });
    lookup->Execute();
    QCOMPARE(byNumber, (QStringList{"Bertta", "Aatu"}));
    // The chosen order is written back to KeyIndex when the dialog closes, and the next Execute
    // opens on it.
    QCOMPARE(lookup->KeyIndex, 0);
    int opened = -1;
    whenShown([&](TFHaku &d) { opened = d.RGJarjestys->itemIndex(); });
    lookup->Execute();
    QCOMPARE(opened, 0);
}

void TstLookup::codePrefixAndNumericOrders()
{
    test::Workstation w("sqlite");
    // TKoodi holds text, so the prefix "1" takes 1, 10 and 11 in text order and leaves 2 and 20
    // out.
    addProducts(w.database.db(), {"1", "10", "11", "2", "20"});
    TLookUpDlg products("LookUpTuote");
    products.Database = &w.database.db();
    products.TableName = "KASTUOTE";
    products.LookupDisplay = "TKoodi;TNimi";
    products.Headers = QStringList{"Koodi", "Nimi"};
    products.LookupField = "TKoodi";
    products.RGNameList = QStringList{"Koodi"};
    products.IndexList = QStringList{"TKoodi"};
    products.KeyIndex = 0;
    QStringList shown;
    bool groupVisible = true;
    whenShown([&](TFHaku &d) {
        groupVisible = !d.RGJarjestys->isHidden();
        d.EdtHaku->setText("1");
        shown = column(d.DBGrid1, 0);
    });
    products.Execute();
    QCOMPARE(shown, (QStringList{"1", "10", "11"}));
    QVERIFY(!groupVisible); // one choice: no order group

    TLookUpDlg receipts("LookUpKuitti");
    receipts.Database = &w.database.db();
    receipts.TableName = "KASKUITT";
    receipts.LookupDisplay = "KNro";
    receipts.Headers = QStringList{"Kuitti"};
    receipts.LookupField = "KNro";
    // Each IndexList entry here is a key of several fields; with these the test expects the search
    // field to be disabled.
    receipts.IndexList = QStringList{"KassaNo;KNro;KRivi", "KassaNo;KPvm;KNro;KRivi"};
    bool searchEnabled = true;
    whenShown([&](TFHaku &d) { searchEnabled = d.EdtHaku->isEnabled(); });
    receipts.Execute();
    QVERIFY(!searchEnabled);
}

void TstLookup::gridLoadsLazily()
{
    test::Workstation w("sqlite");
    QStringList names;
    // Five hundred rows exceed what the grid model loads at first; fetchMore pulls the rest until
    // canFetchMore turns false.
    for (int i = 0; i < 500; ++i)
        names.append(QStringLiteral("Nimi %1").arg(i, 3, 10, QLatin1Char('0')));
    addCustomers(w.database.db(), names);
    auto lookup = customerLookup(w.database.db());
    int first = 0;
    int afterScroll = 0;
    whenShown([&](TFHaku &d) {
        first = d.DBGrid1->model()->rowCount();
        while (d.DBGrid1->model()->canFetchMore({}))
            d.DBGrid1->model()->fetchMore({});
        afterScroll = d.DBGrid1->model()->rowCount();
    });
    lookup->Execute();
    QVERIFY2(first < 500, qPrintable(QString::number(first)));
    QCOMPARE(afterScroll, 500);
}

void TstLookup::translatesItsTexts()
{
    test::Workstation w("sqlite");
    auto ctx = w.makeContext([](Settings &s) { s.Defaults.Language = "ENG"; });
    QWidget window;
    window.setObjectName("MdiCUpdKuitti");
    window.setWindowTitle("Kassakuitti");
    // window owns lookup, and the stored keys combine the window's object name, the lookup's name
    // and the property, with an index suffix for list entries such as Headers_1.
    auto *lookup = new TLookUpDlg("LookUpTuote", &window);
    lookup->FormCaption = "Tuotteen valinta";
    lookup->Headers = QStringList{"Tuote", "Koodi"};
    lookup->RGNameList = QStringList{"N&umero", "&Nimi"};
    ctx->TranslateWindow(&window);
    store::TableCursor c(w.database.db(), "KAANNOS");
    c.setIndexFieldNames("LGKieli;LGSovellus;LGAvain");
    c.open();
    // Keys are looked up by language, application and key, the order set by setIndexFieldNames.
    for (const char *key : {"MdiCUpdKuitti.LookUpTuote.FormCaption", "MdiCUpdKuitti.LookUpTuote.Headers_1",
                            "MdiCUpdKuitti.LookUpTuote.RGNameList_0"})
        QVERIFY2(c.findKey({"ENG", "Portela", key}), key);
    QVERIFY(!c.findKey({"ENG", "Portela", "MdiCUpdKuitti.LookUpTuote.RGCaption"})); // empty texts are skipped
}

void TstLookup::databaseErrorKeepsDialogOpen()
{
    test::Workstation w("sqlite");
    addCustomers(w.database.db(), {"Virtanen Matti"});
    auto lookup = customerLookup(w.database.db());
    QStringList errors;
    lookup->onError = [&](const QString &text) { errors.append(text); };
    bool stillOpen = false;
    whenShown([&](TFHaku &d) {
        // Dropping the table under the open dialog makes the search started by setText fail; the
        // error reaches onError once and the dialog stays up.
        w.database.db().exec("DROP TABLE \"asiakas\"");
        d.EdtHaku->setText("vir");
        stillOpen = d.isVisible();
    });
    QVERIFY(!lookup->Execute());
    QCOMPARE(errors.size(), 1);
    QVERIFY(stillOpen);
    // Failing as it opens: said the same way, nothing picked, nothing thrown at the caller.
    errors.clear();
    QVERIFY(!lookup->Execute());
    QCOMPARE(errors.size(), 1);
}

void TstLookup::errorWhileScrollingIsShown()
{
    test::Workstation w("sqlite");
    QStringList names;
    for (int i = 0; i < 120; ++i)
        names.append(QStringLiteral("Asiakas %1").arg(i, 3, 10, QLatin1Char('0')));
    addCustomers(w.database.db(), names);
    auto lookup = customerLookup(w.database.db());
    QStringList errors;
    lookup->onError = [&](const QString &text) { errors.append(text); };
    int rows = 0;
    whenShown([&](TFHaku &d) {
        // With 120 customers the first load stops at CursorRowsModel::kChunk rows, leaving more to
        // fetch.
        rows = d.DBGrid1->model()->rowCount();
        w.database.db().exec("DROP TABLE \"asiakas\"");
        d.DBGrid1->model()->fetchMore({}); // the grid scrolls on
        // QTRY_COMPARE processes events while it polls, so a report that arrives later through the
        // event loop is still counted.
        QTRY_COMPARE(errors.size(), 1);  // said, not a grid that looks complete
    });
    lookup->Execute();
    QCOMPARE(rows, CursorRowsModel::kChunk);
    QCOMPARE(errors.size(), 1);
}

void TstLookup::masterDetailPicksACard()
{
    test::Workstation w("sqlite");
    store::Database &db = w.database.db();
    addCustomers(db, {"Virtanen Matti", "Virta Ville", "Aalto Anna"});
    // Customers 1 and 2 have cards, customer 3 none.
    for (const auto &[customer, card, shortCode] : {std::tuple{1, "0000000012340042", "1234/0042"}, std::tuple{1, "0000000012340043", "1234/0043"},
                                                   std::tuple{2, "0000000012340050", "1234/0050"}})
        test::AddRow(db, "KORTTI", {{"KorttiNro", card}, {"KorttiLyh", shortCode}, {"AsNo", QString::number(customer).rightJustified(15)}});
    TDBMDHaku lookup("MDHaku");
    lookup.Database = &db;
    lookup.MasterTableName = "ASIAKAS";
    lookup.DetailTableName = "KORTTI";
    // AsNo links card rows to customers, padded to 15 in both tables as addCustomers does.
    lookup.IndexFieldNames = "AsNo";
    lookup.MasterFields = "AsNo";
    lookup.ValueFld = "KorttiNro";
    // Each header entry pairs a field with its caption, separated by ';'.
    lookup.MasterHeaders = {"AsNo;Asiakas", "AsNimi;Nimi"};
    lookup.DetailHeaders = {"KorttiNro;Kortti", "KorttiLyh;Lyhytnumero"};
    lookup.RGNameList = {"N&umero", "&Nimi"};
    lookup.IndexList = {"AsNo", "AsNimi"};
    lookup.KeyIndex = 1;
    lookup.RetFldList = {"KorttiLyh"};
    // Same as whenShown, but for the master-detail window TFDBHaku.
    const auto whenMdShown = [](const std::function<void(TFDBHaku &)> &interact) {
        QTimer::singleShot(0, [interact] {
            auto *dialog = qobject_cast<TFDBHaku *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            interact(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    };
    // "vir" by name: the two Virtas; Enter in the master grid picks its first card.
    whenMdShown([&](TFDBHaku &d) {
        d.EdtHaku->setText("vir");
        // In name order Virta Ville comes first and is current, so the detail grid shows only
        // customer 2's card; Down moves to Virtanen Matti, and the detail grid follows with
        // customer 1's two cards.
        QCOMPARE(column(d.DBGridMaster, 1), (QStringList{"Virta Ville", "Virtanen Matti"}));
        QCOMPARE(column(d.DBGridDetail, 1), QStringList{"1234/0050"});
        QTest::keyClick(d.DBGridMaster, Qt::Key_Down);
        QCOMPARE(column(d.DBGridDetail, 1), (QStringList{"1234/0042", "1234/0043"}));
        // Enter takes the first card of the current customer: Value gets its KorttiNro and
        // RetValList its KorttiLyh.
        QTest::keyClick(d.DBGridMaster, Qt::Key_Return);
    });
    QVERIFY(lookup.Execute());
    QCOMPARE(lookup.Value, QStringLiteral("0000000012340042"));
    QCOMPARE(lookup.RetValList, QStringList{"1234/0042"});

    // A customer without cards gives nothing; by number, "3" finds the customer stored as "  3".
    lookup.KeyIndex = 0;
    whenMdShown([&](TFDBHaku &d) {
        d.EdtHaku->setText("3");
        QCOMPARE(column(d.DBGridMaster, 1), QStringList{"Aalto Anna"});
        QCOMPARE(d.DBGridDetail->model()->rowCount(), 0);
        // With no detail rows, Enter picks nothing, so Execute returns false and Value stays
        // empty.
        QTest::keyClick(d.DBGridMaster, Qt::Key_Return);
    });
    QVERIFY(!lookup.Execute());
    QVERIFY(lookup.Value.isEmpty());
}

QTEST_MAIN(TstLookup)
#include "tst_lookup.moc"
