/*
 * Builds the payloads that print a saved receipt at a print node: one payload per printed line,
 * each ending in a line feed and a tail of "^Print^", the selector and "^", between START and END
 * payloads. fit and numbers keep every line within 40 characters with decimal commas, so the
 * columns line up.
 */
#include "printlines.h"

namespace vadov::till {

namespace {

const QChar LF(10);
const QChar ESC(27);
const QChar GS(29);

// The first n characters, filled with blanks up to n.
QString fit(const QString &text, int n)
{
    // Cuts first, then pads, so the result is always exactly n characters: fit("Kuitti", 4) is
    // "Kuit", and fit("A", 3) is "A" and two blanks.
    return text.left(n).leftJustified(n, QLatin1Char(' '));
}

// printf with the decimal comma of the workstation.
template <typename... Args>
QString numbers(const char *pattern, Args... args)
{
    // Every '.' in the output turns into a comma, so a pattern must hold no literal dot: %8.2f of
    // 3.5 gives "    3,50".
    return QString::asprintf(pattern, args...).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Heading fields of three characters or fewer count as empty, and their lines are left out.
bool longerThan3(const QString &text)
{
    return text.size() > 3;
}

} // namespace

QStringList ReceiptPrintPayloads(const shell::CompanyHeader &c, const QString &selector, const SavedReceipt &r, const QDateTime &now)
{
    const QString tail = QStringLiteral("^Print^") + selector + QLatin1Char('^');
    const QString separator(40, QLatin1Char('-'));
    QStringList payloads;
    const auto line = [&](const QString &text) { payloads.append(text + LF + tail); };

    payloads.append(QStringLiteral("START") + tail);
    line(ESC + QStringLiteral("@") + GS + QStringLiteral("!") + QChar(1) + c.YritysNimi + GS + QStringLiteral("!") + QChar(0) + LF);
    if (longerThan3(c.YritysNimi2))
        line(c.YritysNimi2);
    if (longerThan3(c.KatuOsoite1))
        line(c.KatuOsoite1);
    if (longerThan3(c.KatuOsoite2))
        line(c.KatuOsoite2);
    if (longerThan3(c.PostiNo))
        line(c.PostiNo + QLatin1Char(' ') + c.PostiToimiPaikka);
    if (longerThan3(c.PuhNo))
        line(QStringLiteral("Puh. ") + c.PuhNo + (longerThan3(c.MatkaPuhNo) ? QStringLiteral("  ") + c.MatkaPuhNo : QString()));
    if (longerThan3(c.AlvEhto) || longerThan3(c.LyTunnus))
        line(c.AlvEhto + (longerThan3(c.LyTunnus) ? QStringLiteral(" Y-tunnus ") + c.LyTunnus : QString()));
    if (longerThan3(r.sellerName))
        line(QStringLiteral("Myyjä: ") + fit(r.sellerName, 40));
    line(now.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(" Vadov: ") + QString::number(r.till)
         + QStringLiteral(" Kuitti: ") + QString::number(r.number));
    if (r.waiting)
        line(fit(WaitingReceiptText(), 40));
    line(separator);
    for (const ReceiptRow &row : r.rows) {
        line(fit(row.name, 40));
        // The numbers take 35 characters and the VAT code 3: quantity 2 at 3.50 with VAT 0.63 and
        // code A gives "  2 x     3,50       7,00     0,63 A  ".
        line(fit(numbers("%3d x %8.2f %10.2f %8.2f ", row.quantity, row.unitPrice, row.total, row.vat) + fit(row.vatCode, 3), 40));
    }
    line(separator);
    line(fit(PaymentName(r.payment), 15) + numbers("%10.2f %8.2f", r.total, r.vat));
    line(separator + LF);
    line(QStringLiteral("ALV Pros.   Veroton    Vero    Yhteensä"));
    line(separator);
    double net = 0, vat = 0, gross = 0;
    const QList<VatSummaryEntry> &entries = r.vatSummary.entries();
    // At most the first 30 VAT codes are printed, and the totals below add up only the printed
    // ones.
    for (qsizetype i = 0; i < entries.size() && i < 30; ++i) {
        const VatSummaryEntry &e = entries[i];
        line(fit(e.code, 4) + numbers("%5.2f %9.2f %7.2f %11.2f", e.percent, e.net, e.vat, e.gross));
        net += e.net;
        vat += e.vat;
        gross += e.gross;
    }
    line(separator);
    line(fit(QStringLiteral("Yhteensä"), 9) + numbers("%10.2f %7.2f %11.2f", net, vat, gross));
    payloads.append(GS + QStringLiteral("VBd") + tail);
    payloads.append(QStringLiteral("END") + tail);
    return payloads;
}

QString DrawerPayload(const Settings &s)
{
    return s.Defaults.CashNode + QLatin1Char('^') + s.Defaults.CashRel + QLatin1Char('^') + s.Defaults.CashRelTime
        + QStringLiteral("^OK");
}

} // namespace vadov::till
