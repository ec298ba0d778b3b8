/*
 * Builds the work tracking page of a card: an entry row of day, time, work code and text, a list
 * of the card's entries within an optional day range, and the changes of the current entry.
 * GetTyoSeura sets the card and customer, clears the entry and fills the list. The range fields,
 * the list's current row and double clicks keep the two lists and the entry in step. Talleta and
 * Poista take the key from the day and time fields and write inside m_context.guarded. They then
 * reload, place the list and clear the entry; a failure leaves the entry as typed.
 */
#include "workpage.h"

#include "core/error.h"

#include "dialogs/lookup.h"
#include "shell/context.h"
#include "shell/dayfield.h"
#include "shell/formrows.h"
#include "shell/hints.h"
#include "shell/messages.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vadov::cards {

namespace {

QTableWidget *grid(QWidget *parent, const char *name, const QString &accessible, const QStringList &titles)
{
    // Read-only rows chosen one at a time, one column per title, no row numbers, the last column
    // stretched.
    auto *g = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setAccessibleName(accessible);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void fill(QTableWidget *g, const QList<QStringList> &rows)
{
    // Each cell gets a new item that the table takes over; an empty list empties the table.
    g->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
}

} // namespace

TWorkPage::TWorkPage(shell::WorkstationContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    EdtTMPvm = shell::MakeDayField(this, "EdtTMPvm", QStringLiteral("|Päivämäärä."));
    MEdtTMAika = new QLineEdit(this);
    MEdtTMAika->setObjectName(QStringLiteral("MEdtTMAika"));
    // Hours may go without their leading digit (" 9:05:00"); minutes and seconds may not.
    MEdtTMAika->setInputMask(QStringLiteral("09:99:99;_"));
    EdtTMTyoMaare = new QLineEdit(this);
    EdtTMTyoMaare->setObjectName(QStringLiteral("EdtTMTyoMaare"));
    EdtTMTyoMaare->setMaxLength(3);
    EdtTMTyoMaareSelite = new QLineEdit(this);
    EdtTMTyoMaareSelite->setObjectName(QStringLiteral("EdtTMTyoMaareSelite"));
    EdtTMTyoMaareSelite->setAccessibleName(QStringLiteral("Työmääreen selite"));
    EdtTMTyoMaareSelite->setMaxLength(30);
    shell::SetEditReadOnly(EdtTMTyoMaareSelite, true);
    EdtTMSelite = new QLineEdit(this);
    EdtTMSelite->setObjectName(QStringLiteral("EdtTMSelite"));
    EdtTMSelite->setMaxLength(100);
    BtnTyoMaare = shell::MakePickButton(this, "BtnTyoMaare", QStringLiteral("|Hae työmääre."), QStringLiteral("Hae työmääre"));
    BtnTMUusi = shell::MakeButton(this, "BtnTMUusi", QStringLiteral("&Uusi"), QStringLiteral("|Uusi työseuranta."));
    BtnTMTalleta = shell::MakeButton(this, "BtnTMTalleta", QStringLiteral("&Talleta"), QStringLiteral("|Talleta työseuranta."));
    BtnTMPoista = shell::MakeButton(this, "BtnTMPoista", QStringLiteral("&Poista"), QStringLiteral("|Poista työseuranta."));
    // The accessible name is the caption without its mnemonic: "&Uusi" gives "Uusi työseuranta".
    for (QPushButton *b : {BtnTMUusi, BtnTMTalleta, BtnTMPoista})
        b->setAccessibleName(b->text().remove(QLatin1Char('&')) + QStringLiteral(" työseuranta"));
    // Delete stays off until an entry is picked from the list.
    BtnTMPoista->setEnabled(false);
    EdtTMAPvm = shell::MakeDayField(this, "EdtTMAPvm", QStringLiteral("|Alkaen."));
    EdtTMLPvm = shell::MakeDayField(this, "EdtTMLPvm", QStringLiteral("|Asti."));
    DBGridTyoSeurat = grid(this, "DBGridTyoSeurat", QStringLiteral("Työseurannat"),
                           {QStringLiteral("Päivämäärä"), QStringLiteral("Aika"), QStringLiteral("Työmääre"), QStringLiteral("Selite")});
    DBGridTyoSeuraMuutokset = grid(this, "DBGridTyoSeuraMuutokset", QStringLiteral("Muutokset"),
                                   {QStringLiteral("Päivämäärä"), QStringLiteral("Aika"), QStringLiteral("Työmääre"), QStringLiteral("Selite"),
                                    QStringLiteral("Käyttäjä"), QStringLiteral("Muutoksen selite")});

    auto *entry = new QFormLayout;
    entry->addRow(shell::MakeLabelFor(this, EdtTMPvm, QStringLiteral("Päivämäärä")), EdtTMPvm);
    entry->addRow(shell::MakeLabelFor(this, MEdtTMAika, QStringLiteral("Aika")), MEdtTMAika);
    auto *code = new QHBoxLayout;
    code->addWidget(EdtTMTyoMaare);
    code->addWidget(BtnTyoMaare);
    code->addWidget(EdtTMTyoMaareSelite, 1);
    entry->addRow(shell::MakeLabelFor(this, EdtTMTyoMaare, QStringLiteral("Työmääre")), code);
    entry->addRow(shell::MakeLabelFor(this, EdtTMSelite, QStringLiteral("Selite")), EdtTMSelite);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnTMUusi, BtnTMTalleta, BtnTMPoista})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Lajittelu:"), this));
    filter->addWidget(shell::MakeLabelFor(this, EdtTMAPvm, QStringLiteral("Alkaen")));
    filter->addWidget(EdtTMAPvm);
    filter->addWidget(shell::MakeLabelFor(this, EdtTMLPvm, QStringLiteral("Asti")));
    filter->addWidget(EdtTMLPvm);
    filter->addStretch();
    auto *box = new QVBoxLayout(this);
    box->addLayout(entry);
    box->addLayout(buttons);
    box->addLayout(filter);
    box->addWidget(DBGridTyoSeurat, 2);
    box->addWidget(new QLabel(QStringLiteral("Muutokset"), this));
    box->addWidget(DBGridTyoSeuraMuutokset, 1);

    // Picks a code from TYOMAARE showing code and text; Execute reports whether one was chosen,
    // and Value is then read as the code.
    WorkTypeSearch = new dialogs::TLookUpDlg(QStringLiteral("WorkTypeSearch"), this);
    WorkTypeSearch->Database = &context.database();
    WorkTypeSearch->dialogParent = this;
    WorkTypeSearch->TableName = QStringLiteral("TYOMAARE");
    WorkTypeSearch->LookupDisplay = QStringLiteral("Koodi;Selite");
    WorkTypeSearch->Headers = {QStringLiteral("Koodi"), QStringLiteral("Selite")};
    WorkTypeSearch->LookupField = QStringLiteral("Koodi");
    WorkTypeSearch->RGNameList = {QStringLiteral("&Koodi")};
    WorkTypeSearch->IndexList = {QStringLiteral("Koodi")};
    WorkTypeSearch->FormCaption = QStringLiteral("Työmääreen valinta");
    WorkTypeSearch->onError = [this](const QString &text) { m_context.messages().error(this, text); };

    connect(BtnTMUusi, &QPushButton::clicked, this, &TWorkPage::Uusi);
    connect(BtnTMTalleta, &QPushButton::clicked, this, &TWorkPage::Talleta);
    connect(BtnTMPoista, &QPushButton::clicked, this, &TWorkPage::Poista);
    connect(BtnTyoMaare, &QPushButton::clicked, this, [this] {
        if (!WorkTypeSearch->Execute())
            return;
        EdtTMTyoMaare->setText(WorkTypeSearch->Value.trimmed());
        GetTyomaare();
    });
    connect(EdtTMTyoMaare, &QLineEdit::editingFinished, this, [this] {
        // An emptied code is not looked up, so the text shown for the previous code stays.
        if (!EdtTMTyoMaare->text().trimmed().isEmpty())
            GetTyomaare();
    });
    // A double click loads the entry into the fields; moving in the list refreshes its changes;
    // editing either range day reloads the list.
    connect(DBGridTyoSeurat, &QTableWidget::cellDoubleClicked, this, [this](int row) { pick(row); });
    connect(DBGridTyoSeurat, &QTableWidget::currentCellChanged, this, [this] { fillChanges(); });
    for (QDateEdit *d : {EdtTMAPvm, EdtTMLPvm})
        connect(d, &QDateEdit::dateChanged, this, [this] { fillWork(); });
}

void TWorkPage::GetTyoSeura(const QString &shortCode, const QString &customer)
{
    m_shortCode = shortCode;
    m_customer = customer;
    Uusi();
    fillWork();
}

// Rows are emptied first, so with no card or a failed read both lists come out empty; an empty
// range day goes to ReadWork as an invalid date.
void TWorkPage::fillWork()
{
    m_rows.clear();
    if (!m_shortCode.isEmpty()) {
        const QDate from = shell::IsEmptyDay(EdtTMAPvm) ? QDate() : EdtTMAPvm->date();
        const QDate to = shell::IsEmptyDay(EdtTMLPvm) ? QDate() : EdtTMLPvm->date();
        m_context.guarded(this, [&] { m_rows = ReadWork(m_context.database(), m_shortCode, from, to); });
    }
    QList<QStringList> texts;
    for (const WorkRow &row : std::as_const(m_rows))
        texts.append({row.key.date.toString(QStringLiteral("d.M.yyyy")), row.key.time.toString(QStringLiteral("hh:mm:ss")), row.code,
                      row.description});
    fill(DBGridTyoSeurat, texts);
    // m_rows and the grid rows share one order, which fillChanges and pick rely on when they index
    // m_rows by grid row.
    if (!m_rows.isEmpty())
        DBGridTyoSeurat->setCurrentCell(0, 0);
    // Called here as well because setting row 0 when it is already current signals no change and
    // would leave the previous list's changes shown.
    fillChanges();
}

void TWorkPage::fillChanges()
{
    // No current row (-1) or a row past m_rows gives an empty change list.
    const int row = DBGridTyoSeurat->currentRow();
    QList<QStringList> changes;
    if (row >= 0 && row < m_rows.size())
        m_context.guarded(this, [&] { changes = ReadWorkChanges(m_context.database(), m_shortCode, m_rows[row].key); });
    fill(DBGridTyoSeuraMuutokset, changes);
}

// Looks up the typed code's text; the focus then moves to the text field whether or not it was
// found, and a code not found clears both code fields.
void TWorkPage::GetTyomaare()
{
    std::optional<QString> text;
    m_context.guarded(this, [&] { text = WorkTypeText(m_context.database(), EdtTMTyoMaare->text()); });
    // Found: the code as the desk reads it, without its blanks; not found: nothing.
    EdtTMTyoMaare->setText(text ? EdtTMTyoMaare->text().remove(QLatin1Char(' ')) : QString());
    EdtTMTyoMaareSelite->setText(text.value_or(QString()));
    EdtTMSelite->setFocus();
}

void TWorkPage::pick(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The picked key and code are kept so that a later save passes them along with the typed key,
    // and so that delete is allowed at all.
    const WorkRow &picked = m_rows[row];
    m_picked = picked.key;
    m_pickedCode = picked.code;
    EdtTMPvm->setDate(picked.key.date);
    MEdtTMAika->setText(picked.key.time.toString(QStringLiteral("hh:mm:ss")));
    EdtTMTyoMaare->setText(picked.code);
    EdtTMTyoMaareSelite->setText(picked.description);
    // The free text starts empty rather than carrying what was typed before.
    EdtTMSelite->clear();
    BtnTMPoista->setEnabled(true);
}

void TWorkPage::Uusi()
{
    shell::ClearDay(EdtTMPvm);
    MEdtTMAika->clear();
    for (QLineEdit *e : {EdtTMTyoMaare, EdtTMTyoMaareSelite, EdtTMSelite})
        e->clear();
    // Forgetting the picked key makes the next save go without one and turns delete off.
    m_picked.reset();
    m_pickedCode.clear();
    BtnTMPoista->setEnabled(false);
}

std::optional<QTime> TWorkPage::typedTime() const
{
    const QString text = MEdtTMAika->text();
    // A field holding only colons and blanks counts as no time.
    if (QString(text).remove(QLatin1Char(':')).trimmed().isEmpty())
        return std::nullopt;
    // Blanks are dropped and each part may have one or two digits: " 9:05:00" reads as 09:05:00,
    // while "25:00:00" is invalid and gives none.
    const QTime time = QTime::fromString(QString(text).remove(QLatin1Char(' ')), QStringLiteral("H:m:s"));
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<WorkKey> TWorkPage::typedKey()
{
    std::optional<QDate> day;
    try {
        // DayOf raises ConversionError for a day it cannot read, shown after the date label; an
        // empty day comes back as none.
        day = shell::DayOf(EdtTMPvm);
    } catch (const ConversionError &e) {
        m_context.messages().information(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C40"), QStringLiteral("Päivämäärä: ")) + e.message());
        return std::nullopt;
    }
    const auto time = typedTime();
    // typedTime gives none both for an empty and an unreadable time; only the unreadable one is
    // reported.
    if (!MEdtTMAika->text().remove(QLatin1Char(':')).trimmed().isEmpty() && !time) {
        m_context.messages().information(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C41"), QStringLiteral("Aika ei ole kelvollinen: ")) + MEdtTMAika->text());
        return std::nullopt;
    }
    if (!day || !time)
        return std::nullopt; // an empty date or time: nothing happens
    return WorkKey{*day, *time};
}

void TWorkPage::Talleta()
{
    // Turned off before any check, so it stays off even when nothing is saved.
    BtnTMPoista->setEnabled(false);
    if (m_shortCode.isEmpty())
        return;
    const auto typed = typedKey();
    if (!typed)
        return;
    const WorkKey key = *typed;
    // The save carries the card, the typed key, the customer, the typed code, the key and code
    // picked earlier (none for a new entry), the user from the settings and the free text.
    const WorkSave save{m_shortCode, key, m_customer, EdtTMTyoMaare->text(), m_picked, m_pickedCode, m_context.settings.DataBase.User,
                        EdtTMSelite->text()};
    // On failure the entry is kept as typed.
    if (!m_context.guarded(this, [&] { SaveWork(m_context.database(), save); }))
        return;
    fillWork();
    // After the reload the list stands on the saved entry's row when its key is listed, otherwise
    // on the first row.
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].key == key)
            DBGridTyoSeurat->setCurrentCell(r, 0);
    }
    Uusi();
}

void TWorkPage::Poista()
{
    if (!m_picked)
        return;
    // The key deleted is the one now in the day and time fields, not the picked one, so editing
    // them after a pick changes which entry goes.
    const auto typed = typedKey();
    if (!typed)
        return;
    if (!m_context.messages().confirm(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C27"), QStringLiteral("Poistetaanko työseuranta?"))))
        return;
    const WorkKey key = *typed;
    if (!m_context.guarded(this, [&] { DeleteWork(m_context.database(), m_shortCode, key); }))
        return;
    fillWork();
    // The list stands on the entry that took the deleted one's place: the nearest at or after it.
    for (int r = 0; r < m_rows.size(); ++r) {
        // Deleting 5.3 10:00 between 4.3 and 6.3 lands on 6.3; when no entry follows, the first
        // row chosen by fillWork stays current.
        if (!(m_rows[r].key.date < key.date || (m_rows[r].key.date == key.date && m_rows[r].key.time < key.time))) {
            DBGridTyoSeurat->setCurrentCell(r, 0);
            break;
        }
    }
    Uusi();
}

} // namespace vadov::cards
