/*
 * Fills an empty database with a demonstration facility by appending rows table by table through a
 * small Seeder that hands each row to store::AppendRow. SeedDemo first refuses a database whose
 * product table is not empty, then writes everything inside one transaction that is committed only
 * after the last row. Code values agree across tables: the VAT codes, product groups, customer
 * groups, post codes and currency numbers written early are the ones that products, customers and
 * the company row refer to. Customer numbers and card serials come from running counters, and
 * companies are written before people so that a person can point at a company's number.
 */
#include "demodata.h"

#include "core/keyforms.h"
#include "store/tablecursor.h"

#include <QDate>
#include <QDateTime>

namespace vadov::admin {

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Holds the database by reference, so it must not outlive it; add turns a Latin-1 table name into
// a QString and appends one row of column/value pairs.
class Seeder {
public:
    explicit Seeder(store::Database &db) : m_db(db) {}

    void add(const char *table, const Values &values) { store::AppendRow(m_db, QString::fromLatin1(table), values); }

private:
    store::Database &m_db;
};

// An EAN-13 code with its check digit.
QString ean13(const QString &twelve)
{
    // Weights alternate 1 and 3 from the left over the twelve digits, and the check digit tops the
    // sum up to a multiple of ten. Example: 642000000001 gives 6 + 12 + 2 + 3 = 23, so the check
    // digit is 7 and the code is 6420000000017. Expects at least twelve characters.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// One catalogue row: vat is a KASALV code and group is a KASRYHMA code, and both tables are
// written before the products; visits, days and companyShares go to TMaara, TAika and
// TYriOsallistuu.
struct Product {
    const char *code, *name, *group, *vat;
    double price;
    int visits, days, companyShares;
};

// Codes are unique; the one product with a zero price is written without a barcode.
const Product kProducts[] = {
    {"1001", "Uinti aikuinen", "UINTI", "10", 6.50, 0, 0, 1},
    {"1002", "Uinti lapsi", "UINTI", "10", 3.50, 0, 0, 1},
    {"1003", "Uinti eläkeläinen", "UINTI", "10", 4.50, 0, 0, 1},
    {"1004", "Uinti opiskelija", "UINTI", "10", 4.50, 0, 0, 1},
    {"1005", "Uinti + sauna", "UINTI", "10", 8.00, 0, 0, 1},
    {"1010", "Uinti 10 krt", "UINTI", "10", 58.00, 10, 0, 1},
    {"1011", "Uinti kausi 1 kk", "UINTI", "10", 45.00, 0, 30, 1},
    {"1012", "Uinti kausi 12 kk", "UINTI", "10", 390.00, 0, 365, 1},
    {"2001", "Kuntosali kerta", "KUNTO", "10", 7.00, 0, 0, 1},
    {"2002", "Kuntosali 10 krt", "KUNTO", "10", 63.00, 10, 0, 1},
    {"2003", "Kuntosali kausi 1 kk", "KUNTO", "10", 49.00, 0, 30, 1},
    {"2004", "Kuntosali kausi 6 kk", "KUNTO", "10", 259.00, 0, 182, 1},
    {"2005", "Ohjattu ryhmäliikunta", "KUNTO", "10", 9.00, 0, 0, 1},
    {"2006", "Personal training 1 h", "KUNTO", "24", 65.00, 0, 0, 0},
    {"3001", "Kahvi", "KAHVI", "14", 2.50, 0, 0, 0},
    {"3002", "Tee", "KAHVI", "14", 2.20, 0, 0, 0},
    {"3003", "Kaakao", "KAHVI", "14", 2.80, 0, 0, 0},
    {"3004", "Pulla", "KAHVI", "14", 2.90, 0, 0, 0},
    {"3005", "Sämpylä juusto-kinkku", "KAHVI", "14", 4.90, 0, 0, 0},
    {"3006", "Proteiinipatukka", "KAHVI", "14", 3.50, 0, 0, 0},
    {"3007", "Banaani", "KAHVI", "14", 0.90, 0, 0, 0},
    {"4001", "Vesi 0,5 l", "JUOMA", "14", 2.20, 0, 0, 0},
    {"4002", "Urheilujuoma 0,5 l", "JUOMA", "14", 3.40, 0, 0, 0},
    {"4003", "Limonadi 0,33 l", "JUOMA", "14", 2.60, 0, 0, 0},
    {"4004", "Palautusjuoma", "JUOMA", "14", 4.20, 0, 0, 0},
    {"4005", "Energiajuoma", "JUOMA", "14", 3.10, 0, 0, 0},
    {"5001", "Uimalasit", "MYYMALA", "24", 14.90, 0, 0, 0},
    {"5002", "Uimalakki", "MYYMALA", "24", 9.90, 0, 0, 0},
    {"5003", "Pyyhe", "MYYMALA", "24", 19.90, 0, 0, 0},
    {"5004", "Uimapuku", "MYYMALA", "24", 39.90, 0, 0, 0},
    {"5005", "Uimahousut", "MYYMALA", "24", 29.90, 0, 0, 0},
    {"5006", "Juomapullo", "MYYMALA", "24", 12.50, 0, 0, 0},
    {"5007", "Kuntosalihanskat", "MYYMALA", "24", 17.90, 0, 0, 0},
    {"5008", "Lukkokortti", "MYYMALA", "0", 5.00, 0, 0, 0},
    {"6001", "Pyyhevuokra", "VUOKRA", "24", 3.00, 0, 0, 0},
    {"6002", "Sulkapallomaila vuokra", "VUOKRA", "24", 3.00, 0, 0, 0},
    {"6003", "Salibandyvuoro 1 h", "VUOKRA", "10", 42.00, 0, 0, 1},
    {"6004", "Sulkapallokenttä 1 h", "VUOKRA", "10", 18.00, 0, 0, 1},
    {"6005", "Saunavuoro 2 h", "VUOKRA", "24", 85.00, 0, 0, 0},
    {"7001", "Lahjakortti 20 €", "LAHJA", "0", 20.00, 0, 0, 0},
    {"7002", "Lahjakortti 50 €", "LAHJA", "0", 50.00, 0, 0, 0},
    {"7003", "Lahjakortti ilman hintaa", "LAHJA", "0", 0.0, 0, 0, 0},
};

// companyIndex is a position in kCompanies, resolved through the company numbers collected while
// seeding, so only 0 and 1 are valid here.
struct Customer {
    const char *name, *group, *postCode, *town, *street, *phone;
    int companyIndex; // -1: none
};

// Both companies are in customer group 9 and have companyIndex -1, since a company points at no
// other company.
const Customer kCompanies[] = {
    {"Rakennus Virtanen Oy", "9", "33100", "TAMPERE", "Hämeenkatu 12", "03 2123 400", -1},
    {"Ohjelmistotalo Mäkinen Ab", "9", "00100", "HELSINKI", "Mannerheimintie 5", "09 4567 100", -1},
};

// Thirty people; every post code and group used here also appears in the POSTINRO and ASIRYHMA
// rows that SeedDemo writes.
const Customer kCustomers[] = {
    {"Virtanen Matti", "1", "33100", "TAMPERE", "Satakunnankatu 3 B 7", "040 123 4567", 0},
    {"Virtanen Liisa", "1", "33100", "TAMPERE", "Satakunnankatu 3 B 7", "040 123 4568", 0},
    {"Korhonen Juha", "1", "33500", "TAMPERE", "Kalevantie 21", "050 234 5678", 0},
    {"Mäkinen Anna", "1", "00500", "HELSINKI", "Hämeentie 44 A 2", "044 345 6789", 1},
    {"Mäkelä Pekka", "3", "02100", "ESPOO", "Tapiontori 1", "040 456 7890", 1},
    {"Nieminen Sari", "1", "20100", "TURKU", "Aurakatu 8", "050 567 8901", -1},
    {"Hämäläinen Eero", "2", "40100", "JYVÄSKYLÄ", "Kauppakatu 16", "044 678 9012", -1},
    {"Laine Tiina", "4", "90100", "OULU", "Isokatu 22", "040 789 0123", -1},
    {"Heikkinen Ville", "1", "70100", "KUOPIO", "Puijonkatu 9", "050 890 1234", -1},
    {"Koskinen Minna", "1", "15100", "LAHTI", "Aleksanterinkatu 5", "044 901 2345", -1},
    {"Järvinen Timo", "3", "33100", "TAMPERE", "Hatanpään valtatie 30", "040 012 3456", -1},
    {"Lehtonen Kaisa", "4", "33720", "TAMPERE", "Insinöörinkatu 40", "050 135 7913", -1},
    {"Lehtinen Olli", "2", "33100", "TAMPERE", "Pyynikintie 11", "044 246 8024", -1},
    {"Saarinen Päivi", "1", "00100", "HELSINKI", "Bulevardi 7", "040 357 9135", -1},
    {"Salminen Jari", "1", "02100", "ESPOO", "Itätuulenkuja 3", "050 468 0246", -1},
    {"Heinonen Marja", "3", "20100", "TURKU", "Linnankatu 33", "044 579 1357", -1},
    {"Niemi Antti", "1", "40100", "JYVÄSKYLÄ", "Väinönkatu 2", "040 680 2468", -1},
    {"Heikkilä Riitta", "1", "96100", "ROVANIEMI", "Koskikatu 10", "050 791 3579", -1},
    {"Kinnunen Mikko", "4", "70100", "KUOPIO", "Tulliportinkatu 18", "044 802 4680", -1},
    {"Salonen Elina", "1", "15100", "LAHTI", "Vapaudenkatu 6", "040 913 5791", -1},
    {"Turunen Kari", "2", "90100", "OULU", "Kirkkokatu 4", "050 024 6802", -1},
    {"Salo Helena", "3", "33100", "TAMPERE", "Tuomiokirkonkatu 20", "044 135 7924", -1},
    {"Laitinen Jussi", "1", "33500", "TAMPERE", "Sammonkatu 55", "040 246 8135", -1},
    {"Tuominen Outi", "1", "00500", "HELSINKI", "Sturenkatu 14", "050 357 9246", -1},
    {"Rantanen Markku", "3", "20100", "TURKU", "Eerikinkatu 9", "044 468 0357", -1},
    {"Karjalainen Satu", "4", "40100", "JYVÄSKYLÄ", "Yliopistonkatu 28", "040 579 1468", -1},
    {"Jokinen Petri", "1", "90100", "OULU", "Pakkahuoneenkatu 3", "050 680 2579", -1},
    {"Mattila Sanna", "2", "70100", "KUOPIO", "Minna Canthin katu 12", "044 791 3680", -1},
    {"Åkerlund Björn", "1", "00100", "HELSINKI", "Fredrikinkatu 33", "040 802 4791", -1},
    {"Östman Ulla", "3", "02100", "ESPOO", "Otaniementie 9", "050 913 5802", -1},
};

} // namespace

void SeedDemo(store::Database &db)
{
    {
        // Only products are checked for existing data; the cursor lives in its own block, so it is
        // gone before the transaction starts.
        store::TableCursor products(db, QStringLiteral("KASTUOTE"));
        products.open();
        if (!products.isEmpty())
            throw store::DbError(QStringLiteral("The database already holds products; the demo set goes only into an empty database."));
    }
    // Every row below is appended inside this transaction, and commit is reached only after the
    // last row, so an exception from any add skips it.
    store::Transaction transaction(db);
    Seeder s(db);
    // Taken once, so all rows of one run share the same day and time stamp.
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();

    // The currency numbers and the 11.45 factor here match the VALUUTTA rows 1 and 2 written next.
    s.add("YRITYS", {{"Vakio", "1"}, {"YritysNimi", "Vadov Liikuntakeskus Oy"}, {"YritysNimi2", "Uimahalli ja kuntosali"},
                     {"KatuOsoite1", "Liikuntapuistontie 1"}, {"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"},
                     {"YhteysHenkilo", "Kaisa Vastaava"}, {"PuhNo", "03 1234 5600"}, {"MatkaPuhNo", "040 123 0000"},
                     {"Email1", "info@vadov-liikunta.example"}, {"LyTunnus", "1234567-8"}, {"Kotipaikka", "Tampere"},
                     {"AlvEhto", "Hinnat sis. ALV"}, {"ValuuttaNo1", PadLeft(3, "1")}, {"ValuuttaNo2", PadLeft(3, "2")},
                     {"ValuuttaKerroin", 11.45}, {"Kerrotaan", true}, {"OnkoVerollinen", true}, {"AlvProsentti", 24.0},
                     {"Lihavointi", false}, {"Valuutta2Tulostetaan", false}, {"KassaEhto", 0}, {"NettoEhto", 14}});
    s.add("LASPARA", {{"Vakio", "1"}, {"Pankki1", "Osuuspankki"}, {"Tili1", "FI2150000120123"},
                      {"Pankki2", "Nordea"}, {"Tili2", "FI4812345600007"}});

    // Currency numbers are padded to three characters with PadLeft, the same way the company row
    // pads them.
    s.add("VALUUTTA", {{"ValuuttaNo", PadLeft(3, "1")}, {"ValuuttaNimi", "EUR"}, {"ValuuttaSelite", "Euro"},
                       {"KayttoValuutta", "E"}, {"ValuuttaKerroin", 1.0}});
    s.add("VALUUTTA", {{"ValuuttaNo", PadLeft(3, "2")}, {"ValuuttaNimi", "SEK"}, {"ValuuttaSelite", "Ruotsin kruunu"},
                       {"KayttoValuutta", "E"}, {"ValuuttaKerroin", 11.45}});
    s.add("VALUUTTA", {{"ValuuttaNo", PadLeft(3, "3")}, {"ValuuttaNimi", "USD"}, {"ValuuttaSelite", "Yhdysvaltain dollari"},
                       {"KayttoValuutta", "E"}, {"ValuuttaKerroin", 1.08}});

    // These VAT codes match the vat field of kProducts, including 0 for the gift cards and the
    // lock card.
    s.add("KASALV", {{"AlvKoodi", "24"}, {"AlvSelite", "Yleinen verokanta 24 %"}, {"AlvPros", 24.0}});
    s.add("KASALV", {{"AlvKoodi", "14"}, {"AlvSelite", "Elintarvikkeet 14 %"}, {"AlvPros", 14.0}});
    s.add("KASALV", {{"AlvKoodi", "10"}, {"AlvSelite", "Liikuntapalvelut 10 %"}, {"AlvPros", 10.0}});
    s.add("KASALV", {{"AlvKoodi", "0"}, {"AlvSelite", "Veroton 0 %"}, {"AlvPros", 0.0}});

    // The group codes match the group field of kProducts.
    const QList<QPair<const char *, const char *>> groups = {{"UINTI", "Uintiliput"}, {"KUNTO", "Kuntosali"},
                                                             {"KAHVI", "Kahvila"},    {"JUOMA", "Juomat"},
                                                             {"MYYMALA", "Myymälä"}, {"VUOKRA", "Vuokraus"},
                                                             {"LAHJA", "Lahjakortit"}};
    for (const auto &[code, name] : groups)
        s.add("KASRYHMA", {{"RKoodi", code}, {"RNimi", name}});

    // Counts only priced products, so their barcodes run without gaps; the first one becomes
    // 642000000001 before its check digit is added.
    int barcode = 1;
    for (const Product &p : kProducts) {
        Values v = {{"TKoodi", p.code}, {"TNimi", QString::fromUtf8(p.name)}, {"THinta", p.price},
                    {"TAlvKo", p.vat}, {"TTyyppi", 0}, {"TMaara", p.visits}, {"TAika", p.days},
                    {"TYriOsallistuu", p.companyShares}, {"TRyhma", p.group}};
        // The unpriced gift card gets no TViivakoodi.
        if (p.price > 0)
            v.append({"TViivakoodi", ean13(QStringLiteral("6420000%1").arg(barcode++, 5, 10, QLatin1Char('0')))});
        s.add("KASTUOTE", v);
    }

    const QList<QPair<const char *, const char *>> sellers = {{"1", "Anna Kassanen"}, {"2", "Pekka Myyjä"}, {"3", "Liisa Vuoro"}};
    for (const auto &[number, name] : sellers)
        s.add("MYYJA", {{"MyyjaNo", PadLeft(2, number)}, {"MyyjaNimi", QString::fromUtf8(name)},
                        {"Katuosoite1", "Liikuntapuistontie 1"}, {"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"},
                        {"PuhNo", "03 1234 5600"}});

    // Covers every post code used in kCompanies and kCustomers.
    const QList<QPair<const char *, const char *>> postCodes = {
        {"00100", "HELSINKI"}, {"00500", "HELSINKI"}, {"02100", "ESPOO"},    {"15100", "LAHTI"},
        {"20100", "TURKU"},    {"33100", "TAMPERE"},  {"33500", "TAMPERE"},  {"33720", "TAMPERE"},
        {"40100", "JYVÄSKYLÄ"}, {"70100", "KUOPIO"},  {"90100", "OULU"},     {"96100", "ROVANIEMI"}};
    for (const auto &[code, town] : postCodes)
        s.add("POSTINRO", {{"PostiNo", code}, {"PostiToimiPaikka", QString::fromUtf8(town)}});

    const QList<QPair<const char *, const char *>> customerGroups = {
        {"1", "Aikuinen"}, {"2", "Lapsi"}, {"3", "Eläkeläinen"}, {"4", "Opiskelija"}, {"9", "Yritys"}};
    for (const auto &[code, name] : customerGroups)
        s.add("ASIRYHMA", {{"Koodi", code}, {"Nimi", QString::fromUtf8(name)}});

    // Each place refers to a product code that exists in kProducts.
    s.add("PANIMI", {{"Koodi", "1"}, {"Nimi", "Uimahalli"}, {"TKoodi", "1001"}});
    s.add("PANIMI", {{"Koodi", "2"}, {"Nimi", "Kuntosali"}, {"TKoodi", "2001"}});
    s.add("PANIMI", {{"Koodi", "3"}, {"Nimi", "Sauna"}, {"TKoodi", "1005"}});
    s.add("PANIMI", {{"Koodi", "4"}, {"Nimi", "Palloiluhalli"}, {"TKoodi", "6004"}});
    // Time group codes 1 and 3 are the ones the card rights below use.
    s.add("ARNIMI", {{"Koodi", "1"}, {"Nimi", "Koko päivä"}, {"Tyyppi", ""}});
    s.add("ARNIMI", {{"Koodi", "2"}, {"Nimi", "Aamu 6-12"}, {"Tyyppi", ""}});
    s.add("ARNIMI", {{"Koodi", "3"}, {"Nimi", "Ilta 16-21"}, {"Tyyppi", ""}});
    s.add("ARNIMI", {{"Koodi", "9"}, {"Nimi", "Vanha aikaryhmä"}, {"Tyyppi", "A"}});

    // LUOKAT02 rows name their LUOKAT01 class in Luokka01, and ASLUOKKA below uses HAR with UIN or
    // KUN.
    s.add("LUOKAT01", {{"Koodi", "HAR"}, {"Selite", "Harrastukset"}, {"Monivalinta", true}});
    s.add("LUOKAT01", {{"Koodi", "IKA"}, {"Selite", "Ikäryhmä"}, {"Monivalinta", false}});
    for (const auto &[code, name] : QList<QPair<const char *, const char *>>{{"UIN", "Uinti"}, {"KUN", "Kuntosali"}, {"PAL", "Palloilu"}})
        s.add("LUOKAT02", {{"Luokka01", "HAR"}, {"Koodi", code}, {"Selite", name}});
    for (const auto &[code, name] : QList<QPair<const char *, const char *>>{{"N", "Nuori"}, {"A", "Aikuinen"}, {"S", "Seniori"}})
        s.add("LUOKAT02", {{"Luokka01", "IKA"}, {"Koodi", code}, {"Selite", name}});

    // Work type codes are padded to three characters.
    for (const auto &[code, name] : QList<QPair<const char *, const char *>>{{"1", "Siivous"}, {"2", "Huolto"}, {"3", "Ohjaus"}})
        s.add("TYOMAARE", {{"Koodi", PadLeft(3, code)}, {"Selite", name}});

    // Customers, companies first, each with one card and place rights.
    int number = 1000;
    // Pre-incremented for each person and never for a company, so the thirty people get serials
    // 0041 to 0070.
    int cardSerial = 40;
    // Filled in kCompanies order, which is what companyIndex relies on; this is why the company
    // loop must run first.
    QStringList companyNumbers;
    const auto addCustomer = [&](const Customer &c, bool company) {
        // number is pre-incremented from 1000, so the companies get 1001 and 1002 and the people
        // get 1003 to 1032.
        const QString asNo = PadKey15(QString::number(++number));
        // Derived fields vary with number. For 1003, Laskutettu is 25 × (1003 % 4) = 75, and
        // SaakoMarkkinoida is 1; it becomes 2 only on multiples of five.
        Values v = {{"AsNo", asNo}, {"AsRyhma", c.group}, {"AsNimi", QString::fromUtf8(c.name)},
                    {"PostiNo", c.postCode}, {"PostiToimiPaikka", QString::fromUtf8(c.town)},
                    {"KatuOsoite1", QString::fromUtf8(c.street)}, {"PuhNo", c.phone}, {"AikaLeima", now},
                    {"Laskutettu", company ? 500.0 : 25.0 * (number % 4)}, {"LaskutettuEdVuosi", company ? 50.0 : 100.0},
                    {"SaakoMarkkinoida", number % 5 == 0 ? 2 : 1}};
        if (c.companyIndex >= 0)
            v.append({"AsLasNo", companyNumbers.at(c.companyIndex)});
        if (!company)
            v.append({"SyntymaAika", QDate(1950 + number % 60, 1 + number % 12, 1 + number % 28)});
        s.add("ASIAKAS", v);
        // Companies get no card and no rights; they only record their number for the people that
        // follow.
        if (company) {
            companyNumbers.append(asNo);
            return;
        }
        // The card number is eight zeros, then 1234, then the four-digit serial, 16 characters in
        // all; serial 0041 gives 0000000012340041 with short code 1234/0041.
        const QString serial = QString::number(++cardSerial).rightJustified(4, QLatin1Char('0'));
        const QString cardNumber = QStringLiteral("00000000") + QStringLiteral("1234") + serial;
        const QString shortCode = QStringLiteral("1234/") + serial;
        // YrNo is left empty for people without a company.
        s.add("KORTTI", {{"KorttiNro", cardNumber}, {"KorttiLyh", shortCode}, {"AsNo", asNo},
                         {"YrNo", c.companyIndex >= 0 ? companyNumbers.at(c.companyIndex) : QString()},
                         {"AikaLeima", now}, {"NaytaSaldoLCD", true}});
        // number % 3 picks one of three rights. 0 gives type 1 at place 1, valid from two months
        // back to ten months ahead. 1 gives type 2 at place 2 with ten visits, number % 7 of them
        // used, valid for a year. 2 gives type 3 at place 1 with no dates. For 1003, kind is 1 and
        // 2 visits are used.
        const int kind = number % 3;
        Values right = {{"KorttiLyh", shortCode}, {"Paikka", kind == 1 ? "2" : "1"}, {"Tyyppi", kind + 1},
                        {"AikaRyhma", "1"}, {"UusintaAika", -1}, {"Sormi", 0}, {"Muutettu", today}, {"MuutettuAika", QTime(9, 0)}};
        if (kind == 0)
            right += Values{{"VoimAlkaen", today.addMonths(-2)}, {"VoimAsti", today.addMonths(10)}, {"KayntiLkm", 0}, {"KaytyLkm", 0}};
        else if (kind == 1)
            right += Values{{"VoimAlkaen", today.addDays(-20)}, {"VoimAsti", today.addYears(1)}, {"KayntiLkm", 10}, {"KaytyLkm", number % 7}};
        else
            right += Values{{"KayntiLkm", 0}, {"KaytyLkm", 0}};
        s.add("KORTTIPA", right);
        // Every number divisible by four (1004, 1008, …) also gets a five-visit right at place 3
        // in time group 3, with one visit used.
        if (number % 4 == 0)
            s.add("KORTTIPA", {{"KorttiLyh", shortCode}, {"Paikka", "3"}, {"Tyyppi", 2}, {"AikaRyhma", "3"},
                               {"KayntiLkm", 5}, {"KaytyLkm", 1}, {"UusintaAika", -1}, {"Sormi", 0}});
        // The class follows kind: KUN for kind 1, UIN otherwise.
        s.add("ASLUOKKA", {{"Asno", asNo}, {"Luokka01", "HAR"}, {"Luokka02", kind == 1 ? "KUN" : "UIN"}});
    };
    // Companies go first because people look up companyNumbers.
    for (const Customer &c : kCompanies)
        addCustomer(c, true);
    for (const Customer &c : kCustomers)
        addCustomer(c, false);

    // Stores the last customer number handed out, which is 1032 with the tables above.
    s.add("PARAM", {{"Avain", "AsiNo"}, {"ArvoInt32", number}});
    s.add("PARAM", {{"Avain", "CrdBtn01"}, {"ArvoInt32", 1}, {"ArvoStr", "+1 kk~Jatka korttia kuukaudella~1~N~N"}});
    s.add("PARAM", {{"Avain", "CrdBtn02"}, {"ArvoInt32", 1}, {"ArvoStr", "+12 kk~Jatka korttia vuodella~12~Y~N"}});
    s.add("PARAM", {{"Avain", "CrdBtn03"}, {"ArvoInt32", 3}, {"ArvoStr", "+10 krt~Lisää kymmenen käyntiä~10~N~Y"}});
    transaction.commit();
}

} // namespace vadov::admin
