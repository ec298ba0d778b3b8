/*
 * Builds the product register and VAT code layouts and the page header they share. Each layout is
 * plain data: a page header band, a column header band of fixed captions, and a body band whose
 * texts come from each row that the body's source opens on the database. A row text is either a
 * field by name or a function of the row that runs when the page is painted, so the database and
 * anything captured must still exist then. The product listing's VAT column reads every
 * description at its first use and keeps them for the rest of the listing.
 */
#include "listings.h"

#include "sources.h"

#include "core/finnishorder.h"
#include "store/sql.h"
#include "store/tablecursor.h"

#include <QHash>

#include <memory>

namespace vadov::reports {

QString PageWord(const Translator &translate)
{
    return translate(QStringLiteral("Gen.Sivu"), QStringLiteral("Sivu"));
}

// Items are placed by offset from the band's top: the company lines on the left, the title from
// 70, the page word and number at 148 and 160, and the printing moment below them. The band is 16
// high and its two rules lie at 13 and 13.8.
Band CommonPageHeader(const CompanyLines &company, const QString &title, double titlePoints, const QString &page)
{
    Band header;
    header.height = 16;
    header.texts = {
        Fixed(2, 0, Align::Left, ReportFont(14, true), company.line1),
        Fixed(2, 6.5, Align::Left, ReportFont(10), company.line2),
        Fixed(70, 0, Align::Left, ReportFont(titlePoints, true), title),
        Fixed(148, 0, Align::Left, ReportFont(10), page),
        Text(160, 0, Align::Left, ReportFont(10), Renderer::PageNumber()),
        Text(148, 5, Align::Left, ReportFont(10), Renderer::PrintedAt()),
    };
    header.texts[0].width = 66; // a long company name keeps clear of the title
    header.texts[1].width = 66;
    // The widths keep neighbours apart: the company lines run from 2 to 68, before the title at
    // 70, and the title runs from 70 to 146, before the page word at 148.
    header.texts[2].width = 76;
    // The double-width rule under the header.
    header.rules = {Rule(0, 190, 13, 0.3), Rule(0, 190, 13.8, 0.3)};
    return header;
}

Layout ProductListing(store::Database &db, const CompanyLines &company, const Translator &translate)
{
    Layout layout;
    layout.title = translate(QStringLiteral("MdiQRTuote.Title"), QStringLiteral("Tuoterekisteri"));
    layout.pageHeader = CommonPageHeader(company, layout.title, 16, PageWord(translate));

    const QFont heading = ReportFont(10, true);
    layout.columnHeader.height = 7;
    layout.columnHeader.texts = {
        Fixed(2, 0.5, Align::Left, heading, translate(QStringLiteral("MdiQRTuote.C01"), QStringLiteral("Koodi  /  Viiva"))),
        Fixed(34.5, 0.5, Align::Left, heading, translate(QStringLiteral("MdiQRTuote.C02"), QStringLiteral("Tuote"))),
        Fixed(95, 0.5, Align::Left, heading, translate(QStringLiteral("MdiQRTuote.C03"), QStringLiteral("Ryhmä"))),
        Fixed(139, 0.5, Align::Right, heading, translate(QStringLiteral("MdiQRTuote.C04"), QStringLiteral("Hinta"))),
        Fixed(141.3, 0.5, Align::Left, heading, translate(QStringLiteral("MdiQRTuote.C05"), QStringLiteral("Alv"))),
        Fixed(190, 0.5, Align::Right, heading, translate(QStringLiteral("MdiQRTuote.C06"), QStringLiteral("Osallistuuko yritys"))),
    };

    // The VAT code's description follows the product. The codes are few: all of them are read
    // by one statement when the first product asks, instead of one look-up a code (each a
    // round trip to a server).
    struct VatNames {
        explicit VatNames(store::Database &d) : db(d) {}
        QString of(const QString &code)
        {
            // An empty code returns an empty description without reading the table.
            if (code.isEmpty())
                return QString();
            // The flag is set after the read even when KASALV has no rows, so an empty table is
            // queried once, not once for every product.
            if (!read) {
                const store::TableDef &table = *store::FindTable(QStringLiteral("KASALV"));
                const auto column = [&table](const char *field) {
                    return store::ColumnSql(table.fields[table.fieldIndex(QString::fromLatin1(field))]);
                };
                // The column and table names come from the store's definition of KASALV.
                auto rows = db.exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(column("AlvKoodi"), column("AlvSelite"), store::TableSql(table)));
                while (rows.next())
                    names.insert(FinnishFold(rows.value(0).toString()), rows.value(1).toString());
                read = true;
            }
            return names.value(FinnishFold(code)); // keys compare as the store's keys do
        }
        store::Database &db;
        bool read = false;
        QHash<QString, QString> names;
    };
    // Shared so that every copy of the row function, made whenever the layout is copied, uses one
    // cache. The cache holds the database by reference, so the database must outlive the layout.
    auto vatNames = std::make_shared<VatNames>(db);
    // Translated once while the layout is made and captured by value. A row prints yes only when
    // TYriOsallistuu reads exactly 1; anything else, empty included, prints no.
    const QString yes = translate(QStringLiteral("Gen.C01"), QStringLiteral("Kyllä"));
    const QString no = translate(QStringLiteral("Gen.C02"), QStringLiteral("Ei"));

    const QFont line = ReportFont(9);
    Band &detail = layout.body.band;
    detail.height = 4.8;
    detail.texts = {
        Text(2, 0.3, Align::Left, line,
             [](const RowContext &r) -> QString {
                 const QString code = r.value(QStringLiteral("TKoodi")).toString();
                 const QString barcode = r.value(QStringLiteral("TViivakoodi")).toString();
                 // For example, code 120 with barcode 6400 prints 120 / 6400, and with no barcode
                 // it prints just 120.
                 return barcode.isEmpty() ? code : code + QStringLiteral(" / ") + barcode;
             }),
        Field(34.5, 0.3, Align::Left, line, QStringLiteral("TNimi")),
        Field(95, 0.3, Align::Left, line, QStringLiteral("TRyhma")),
        Text(139.4, 0.3, Align::Right, line,
             [](const RowContext &r) { return FormatNumber(r.value(QStringLiteral("THinta")), QStringLiteral("###,##0.00")); }),
        Text(141.3, 0.3, Align::Left, line,
             [vatNames](const RowContext &r) { return vatNames->of(r.value(QStringLiteral("TAlvKo")).toString()); }),
        Text(175, 0.3, Align::Left, line,
             [yes, no](const RowContext &r) { return r.value(QStringLiteral("TYriOsallistuu")).toString() == QLatin1String("1") ? yes : no; }),
    };
    // Each width is measured against the next column. The code starts at 2 and is 32 wide, so it
    // ends at 34, before the name at 34.5. The name ends at 34.5 + 60 = 94.5, before the group at
    // 95. The VAT description ends at 141.3 + 33 = 174.3, before the yes/no at 175.
    detail.texts[0].width = 32;  // code and barcode keep to their column: a long one is cut short
    detail.texts[1].width = 60;
    detail.texts[4].width = 33;
    // The row context is unused because this listing takes no parameters; the source holds the
    // database by reference.
    layout.body.source = [&db](const RowContext &) -> std::unique_ptr<RowSource> {
        // What the lines print, and no more: the listing reads every product.
        return std::make_unique<CursorSource>(db, QStringLiteral("KASTUOTE"), QStringLiteral("TNimi"), QVariantList{}, QVariantList{},
                                              QStringList{QStringLiteral("TKoodi"), QStringLiteral("TViivakoodi"), QStringLiteral("TNimi"),
                                                          QStringLiteral("TRyhma"), QStringLiteral("THinta"), QStringLiteral("TAlvKo"),
                                                          QStringLiteral("TYriOsallistuu")});
    };
    return layout;
}

Layout VatListing(store::Database &db, const CompanyLines &company, const Translator &translate)
{
    Layout layout;
    layout.title = translate(QStringLiteral("MdiQRAlv.Title"), QStringLiteral("ALV-Koodit"));
    layout.pageHeader = CommonPageHeader(company, layout.title, 16, PageWord(translate));
    // Two columns of 95 fill 190, the width of the header's rules.
    layout.columns = 2;
    layout.columnWidth = 95;

    const QFont font = ReportFont(10);
    layout.columnHeader.height = 7;
    layout.columnHeader.texts = {
        Fixed(2, 0.5, Align::Left, font, translate(QStringLiteral("MdiQRAlv.C01"), QStringLiteral("Koodi"))),
        Fixed(18, 0.5, Align::Left, font, translate(QStringLiteral("MdiQRAlv.C02"), QStringLiteral("Selite"))),
        Fixed(94, 0.5, Align::Right, font, translate(QStringLiteral("MdiQRAlv.C03"), QStringLiteral("Alv"))),
    };
    Band &detail = layout.body.band;
    detail.height = 4.8;
    detail.texts = {
        Field(2, 0.3, Align::Left, font, QStringLiteral("AlvKoodi")),
        Field(18, 0.3, Align::Left, font, QStringLiteral("AlvSelite")),
        Text(94.5, 0.3, Align::Right, font,
             [](const RowContext &r) -> QString {
                 const QString percent = FormatNumber(r.value(QStringLiteral("AlvPros")), QStringLiteral("##0.00"));
                 // A value that formats to nothing leaves the cell empty instead of showing a lone
                 // percent sign.
                 return percent.isEmpty() ? QString() : percent + QStringLiteral(" %");
             }),
    };
    layout.body.source = [&db](const RowContext &) -> std::unique_ptr<RowSource> {
        return std::make_unique<CursorSource>(db, QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"));
    };
    return layout;
}

} // namespace vadov::reports
