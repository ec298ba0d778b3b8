/*
 * TRegisterWindow is a generic editor for one table's rows. Its constructor lays out five tool
 * buttons, a form and a status line, and wires the buttons to search, save, clear, delete and
 * close. A subclass constructor then calls addKey and the add* builders, each binding a control to
 * a field through m_binder and adding a labelled row to m_target, and ends with finishCreate.
 * Leaving the key field runs keyExit, which looks the key up through Haku. A found row goes
 * through showRow, which keeps the shown texts and values and locks the key. DBSave gathers the
 * values, checks single-field unique indexes and writes against the shown row.
 */
#include "registerwindow.h"

#include "dialogs/koodisto.h"
#include "dialogs/lookup.h"
#include "shell/defaultbutton.h"
#include "shell/formrows.h"
#include "shell/hints.h"
#include "shell/messages.h"
#include "store/registerrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vadov::registers {

namespace {

// Leaving the key field, by Tab, by mouse or by the window losing it.
class FocusOutWatcher : public QObject {
public:
    // The watcher is a child of the watched edit, so it is destroyed with it. m_onExit runs on
    // every focus-out, whatever the reason.
    FocusOutWatcher(QObject *parent, std::function<void()> onExit) : QObject(parent), m_onExit(std::move(onExit)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is never consumed: the base filter's answer is returned, so the edit still
        // handles its own focus-out.
        if (event->type() == QEvent::FocusOut)
            m_onExit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onExit;
};

} // namespace

// m_target starts as m_form, so fields go into the window's own form until setFieldTarget names
// another. The tool bar gets its buttons in a fixed order (Haku, Talleta, Uusi, Poista, Sulje),
// and addBrowsing inserts at positions 5 and 6 by that order.
TRegisterWindow::TRegisterWindow(shell::WorkstationContext &context, const QString &className, const QString &table,
                                 const QString &keyField, QWidget *parent)
    : ChildWindow(context, className, parent), m_binder(table), m_table(table), m_keyField(keyField), m_form(new QFormLayout),
      m_target(m_form), m_tools(new QHBoxLayout)
{
    BtnHaku = shell::MakeButton(this, "BtnHaku", QStringLiteral("&Haku"), QStringLiteral("Haku|Hae rekisteristä."));
    BtnTalleta = shell::MakeButton(this, "BtnTalleta", QStringLiteral("&Talleta"), QStringLiteral("Talleta|Talleta tiedot."));
    BtnUusi = shell::MakeButton(this, "BtnUusi", QStringLiteral("&Uusi"), QStringLiteral("Uusi|Tyhjennä ikkuna uutta varten."));
    BtnPoista = shell::MakeButton(this, "BtnPoista", QStringLiteral("&Poista"), QStringLiteral("Poista|Poista näytetty tieto."));
    BtnSulje = shell::MakeButton(this, "BtnSulje", QStringLiteral("&Sulje"), QStringLiteral("Sulje|Sulje ikkuna."));
    StatusBar = new QStatusBar(this);
    shell::AttachStatusLine(this, StatusBar);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Only the database and error reporting are set here; each register fills in the lookup's
    // table, columns and orders.
    Lookup = new dialogs::TLookUpDlg(QStringLiteral("LookUp"), this);
    Lookup->Database = &context.database();
    Lookup->dialogParent = this;
    Lookup->onError = [this](const QString &text) { this->context().messages().error(this, text); };

    for (QPushButton *button : {BtnHaku, BtnTalleta, BtnUusi, BtnPoista, BtnSulje})
        m_tools->addWidget(button);
    m_tools->addStretch();
    // The layout order is tools, form, stretch, status bar. addBelowFields relies on this to
    // insert just before the stretch.
    auto *box = new QVBoxLayout(this);
    box->addLayout(m_tools);
    box->addLayout(m_form);
    box->addStretch();
    box->addWidget(StatusBar);

    connect(BtnHaku, &QPushButton::clicked, this, &TRegisterWindow::search);
    connect(BtnTalleta, &QPushButton::clicked, this, &TRegisterWindow::DBSave);
    connect(BtnUusi, &QPushButton::clicked, this, [this] { ClearScreen(true); });
    connect(BtnPoista, &QPushButton::clicked, this, &TRegisterWindow::remove);
    connect(BtnSulje, &QPushButton::clicked, this, &ChildWindow::closeWindow);
}

namespace {

template <typename Control>
Control *named(QWidget *parent, const char *name)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// Child widgets, the key edit among them, are deleted after this body. Their focus-out then finds
// the flag false.
TRegisterWindow::~TRegisterWindow()
{
    *m_alive = false;
}

// m_key is dereferenced by ClearScreen, key(), keyExit and the save, so every register must call
// addKey before finishCreate. The key always goes into m_form, whatever m_target is, and becomes
// the window's focus proxy.
QLineEdit *TRegisterWindow::addKey(const char *name, const QString &label, int maxLength)
{
    m_key = named<QLineEdit>(this, name);
    m_binder.text(m_keyField, m_key, maxLength);
    // The key loses its focus also while the window is being destroyed: then nothing is run.
    m_key->installEventFilter(new FocusOutWatcher(m_key, [this, alive = m_alive] {
        if (*alive)
            keyExit();
    }));
    m_form->addRow(shell::MakeLabelFor(this, m_key, label), m_key);
    setFocusProxy(m_key);
    return m_key;
}

QLineEdit *TRegisterWindow::addText(const char *name, const QString &label, const QString &field, int maxLength)
{
    auto *edit = named<QLineEdit>(this, name);
    m_binder.text(field, edit, maxLength);
    m_target->addRow(shell::MakeLabelFor(this, edit, label), edit);
    return edit;
}

QLineEdit *TRegisterWindow::addNumber(const char *name, const QString &label, const QString &field, int decimals, const QVariant &empty,
                                      const std::optional<shell::NumberForm> &form)
{
    // Right-aligned and limited to 20 characters; the decimals and the empty value are left to the
    // binder.
    auto *edit = named<QLineEdit>(this, name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaxLength(20);
    if (form)
        shell::MakeNumberField(edit, *form);
    m_binder.number(field, edit, decimals, empty);
    m_target->addRow(shell::MakeLabelFor(this, edit, label), edit);
    return edit;
}

// The codes are read once, here. The combo shows RetVal1List, and the binder gets RetVal0List as
// the stored codes that line up with those items, plus the fallback.
QComboBox *TRegisterWindow::addCodes(const char *name, const QString &label, const QString &field, const QString &codeTable,
                                     const QString &codeOrder, int fallback)
{
    auto *box = named<QComboBox>(this, name);
    dialogs::TDBKoodisto codes;
    codes.Database = &context().database();
    codes.TableName = codeTable;
    codes.IndexFieldNames = codeOrder;
    // A list that did not load would store an empty code over the stored one: the window
    // then refuses to save.
    if (!context().guarded(this, [&] { codes.Execute(); }))
        m_listsFailed = true;
    // After a failed load these lists may be empty. The combo then has nothing to pick, and
    // m_listsFailed makes DBSave refuse.
    box->addItems(codes.RetVal1List);
    m_binder.codes(field, box, codes.RetVal0List, fallback);
    m_target->addRow(shell::MakeLabelFor(this, box, label), box);
    return box;
}

QComboBox *TRegisterWindow::addPositions(const char *name, const QString &label, const QString &field, const QStringList &items)
{
    auto *box = named<QComboBox>(this, name);
    box->addItems(items);
    m_binder.position(field, box);
    m_target->addRow(shell::MakeLabelFor(this, box, label), box);
    return box;
}

QCheckBox *TRegisterWindow::addCheck(const char *name, const QString &label, const QString &field)
{
    auto *box = named<QCheckBox>(this, name);
    box->setText(label);
    m_binder.check(field, box);
    // A check box carries its own label, so its form row gets an empty one.
    m_target->addRow(QString(), box);
    return box;
}

QLineEdit *TRegisterWindow::addShown(const char *name, const QString &label, const QString &field)
{
    auto *edit = named<QLineEdit>(this, name);
    m_binder.shown(field, edit);
    shell::SetEditReadOnly(edit, true);
    m_target->addRow(shell::MakeLabelFor(this, edit, label), edit);
    return edit;
}

void TRegisterWindow::addBrowsing(const QString &previousHint, const QString &nextHint)
{
    BtnEdellinen = shell::MakeButton(this, "BtnEdellinen", QStringLiteral("Edellinen"), previousHint);
    BtnSeuraava = shell::MakeButton(this, "BtnSeuraava", QStringLiteral("Seuraava"), nextHint);
    // Index 5 is just after Sulje and before the stretch, so the two browse buttons follow the
    // five standard ones.
    m_tools->insertWidget(5, BtnEdellinen);
    m_tools->insertWidget(6, BtnSeuraava);
    connect(BtnEdellinen, &QPushButton::clicked, this, [this] { browse(false); });
    connect(BtnSeuraava, &QPushButton::clicked, this, [this] { browse(true); });
}

// The field's cell is looked for in m_form first, then in m_target. It is replaced with a
// container holding the field (stretch 1) and the extra control, and the search stops at the first
// match. A field in neither form is left as it is and extra is not placed.
void TRegisterWindow::addBeside(QWidget *field, QWidget *extra)
{
    for (QFormLayout *form : {m_form, m_target}) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(field, &row, &role);
        if (row < 0)
            continue;
        form->removeWidget(field);
        auto *line = new QWidget(field->parentWidget());
        auto *box = new QHBoxLayout(line);
        box->setContentsMargins(0, 0, 0, 0);
        field->setParent(line);
        extra->setParent(line);
        box->addWidget(field, 1);
        box->addWidget(extra);
        form->setWidget(row, role, line);
        return;
    }
}

void TRegisterWindow::addBelowFields(QWidget *widget, int stretch)
{
    // The cast assumes layout() is still the vertical box made in the constructor. Inserting at
    // count()-2 puts each new widget after earlier ones and before the stretch and status bar.
    auto *box = static_cast<QBoxLayout *>(layout());
    box->insertWidget(box->count() - 2, widget, stretch);
}

// m_always is appended to every save's values after the bound and extra values. m_onNew travels in
// the RegisterRowSave.
void TRegisterWindow::setConstants(QList<QPair<QString, QVariant>> always, QList<QPair<QString, QVariant>> onNew)
{
    m_always = std::move(always);
    m_onNew = std::move(onNew);
}

void TRegisterWindow::finishCreate()
{
    FormCreate();
    // The window starts empty without taking focus.
    ClearScreen(false);
}

void TRegisterWindow::setChangeButtons(bool save, bool remove)
{
    BtnTalleta->setEnabled(save);
    BtnPoista->setEnabled(remove);
}

// The fields are cleared before afterClear, so a register's hook sees empty fields. Clearing
// unlocks the key, forgets the shown row and disables both change buttons.
void TRegisterWindow::ClearScreen(bool focus)
{
    m_binder.clear();
    m_key->setEnabled(true);
    m_shown.reset();
    m_shownValues.clear();
    m_found = false;
    setChangeButtons(false, false);
    shell::SetDefaultButton(this, BtnHaku);
    afterClear();
    if (focus)
        m_key->setFocus();
}

QVariantList TRegisterWindow::key() const
{
    // A one-element list: the key field's text converted by the binder for the key column.
    return {m_binder.keyValue(m_keyField, m_key->text())};
}

// Returns false both when the lookup failed (the window unchanged) and when no row exists. In the
// second case the typed key stays, saving is allowed, deleting is not, and m_shown is reset so a
// save writes a new row.
bool TRegisterWindow::Haku(const QString &value)
{
    std::optional<store::RegisterRow> row;
    const QVariantList key{m_binder.keyValue(m_keyField, value)};
    if (!context().guarded(this, [&] { row = store::FindRegisterRow(context().database(), m_table, m_keyField, key); }))
        return false;
    if (row) {
        showRow(*row);
        return true;
    }
    m_key->setText(value);
    m_shown.reset();
    m_shownValues.clear();
    setChangeButtons(true, false);
    shell::SetDefaultButton(this, BtnTalleta);
    if (m_lockNewKey) {
        m_key->setEnabled(false);
        if (m_firstData)
            m_firstData->setFocus();
    }
    afterShow(false);
    // mayChange is asked after afterShow, so it sees the window as the hook left it. A refusal
    // disables both buttons and the default button.
    if (!mayChange()) {
        setChangeButtons(false, false);
        shell::SetDefaultButton(this, nullptr);
    }
    return false;
}

// m_shown and m_shownValues keep the row as read. The save uses them to detect a change made
// elsewhere, and browse uses them as its position. Focus goes to the first data field last, after
// afterShow.
void TRegisterWindow::showRow(const store::RegisterRow &row)
{
    m_binder.load(row.values);
    m_shown = row.texts;
    m_shownValues = row.values;
    m_found = true;
    m_key->setEnabled(false);
    setChangeButtons(true, true);
    shell::SetDefaultButton(this, BtnTalleta);
    afterShow(true);
    if (!mayChange()) {
        setChangeButtons(false, false);
        shell::SetDefaultButton(this, nullptr);
    }
    if (m_firstData)
        m_firstData->setFocus();
}

// The order is the lookup's IndexList entry at its current KeyIndex, or the key field when that
// index is out of range. With a row shown, its values for the order's fields (split on ';') form
// the start point. With none shown, the start point is empty. At either end a warning is shown and
// the window keeps what it showed.
void TRegisterWindow::browse(bool forward)
{
    const QString order = Lookup->IndexList.value(Lookup->KeyIndex, m_keyField);
    std::optional<QVariantList> at;
    if (m_found) {
        at.emplace();
        for (const QString &field : order.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            at->append(m_shownValues.value(m_binder.table().fieldIndex(field)));
    }
    std::optional<store::RegisterRow> row;
    auto &c = context();
    if (!c.guarded(this, [&] { row = store::NeighbourRow(c.database(), m_table, order, at, forward); }))
        return;
    if (!row) {
        c.messages().notify(this, shell::MessageService::Icon::Warning, browseEndCaption(), browseEndText(forward));
        if (m_firstData)
            m_firstData->setFocus();
        return;
    }
    m_binder.clear();
    showRow(*row);
}

QString TRegisterWindow::browseEndText(bool /*forward*/) const
{
    // By default the browse-end box has no text; registers override this.
    return QString();
}

QString TRegisterWindow::changedElsewhereText() const
{
    return context().Translate(QStringLiteral("Gen.C01"), QStringLiteral("Tietuetta päivitetty muualta!"));
}

bool TRegisterWindow::confirmDelete()
{
    return context().messages().confirm(this, deleteQuestion());
}

// Nothing happens while a row is shown or the key is locked, which covers a locked new key. A
// blank key only disables saving. typedKey may map the text; a blank result leaves the field
// untouched. Otherwise the mapped key is written back, saving is enabled and the key is searched.
void TRegisterWindow::keyExit()
{
    if (m_found || !m_key->isEnabled())
        return;
    if (m_key->text().trimmed().isEmpty()) {
        BtnTalleta->setEnabled(false);
        return;
    }
    const QString typed = typedKey(m_key->text());
    if (typed.trimmed().isEmpty())
        return;
    m_key->setText(typed);
    BtnTalleta->setEnabled(true);
    Haku(typed);
}

void TRegisterWindow::search()
{
    // The search runs only when the dialog is accepted, with its Value as the key text.
    if (Lookup->Execute())
        Haku(Lookup->Value);
}

void TRegisterWindow::DBSave()
{
    // A blank key or a refusal from mayChange ends the save silently.
    if (m_key->text().trimmed().isEmpty() || !mayChange())
        return;
    auto &c = context();
    // m_shown is empty for a new row. It is what lets the store tell a new row from an update of
    // the row as shown.
    store::RegisterRowSave save{m_table, m_keyField, key(), m_shown, {}, m_onNew};
    try {
        save.values = m_binder.values();
        save.values += extraValues();
    } catch (const ConversionError &e) {
        c.messages().information(this, e.message());
        return;
    } catch (const SaveRefused &e) {
        c.messages().information(this, e.message());
        return;
    }
    save.values += m_always;
    // This is checked after the values are built, so a conversion message comes first.
    if (m_listsFailed) {
        c.messages().information(this, c.Translate(QStringLiteral("Gen.C10"), ListsFailedText()));
        return;
    }
    store::SaveOutcome outcome = store::SaveOutcome::Saved;
    std::optional<QString> taken;
    // The uniqueness check and the write run in one guarded call. A database error in either
    // leaves the window as it is.
    if (!c.guarded(this, [&] {
            taken = takenElsewhere(save.values);
            if (!taken)
                outcome = store::SaveRegisterRow(c.database(), save);
        }))
        return;
    if (taken) {
        c.messages().information(this, *taken);
        return;
    }
    // The user's edits stay on screen.
    if (outcome == store::SaveOutcome::ChangedElsewhere) {
        c.messages().notify(this, changedElsewhereIcon(), changedElsewhereCaption(), changedElsewhereText());
        return;
    }
    // A successful save empties the window for the next row.
    ClearScreen(true);
}

QString TRegisterWindow::ListsFailedText()
{
    return QStringLiteral("Valintalistoja ei voitu lukea, joten tietoja ei talletettu. Sulje ikkuna ja avaa se uudelleen.");
}

// Only unique indexes with one field other than the key are checked. For each value written to
// such a field, a row holding it is looked up; a row with a different key produces the message.
// Example: saving key 7 with a short code already on the row with key 12 gives "label: "code" on
// jo rivillä "12"".
std::optional<QString> TRegisterWindow::takenElsewhere(const QList<QPair<QString, QVariant>> &values)
{
    // A field with a unique order of its own (a product's short code) may hold a value only
    // once: another row holding it is named before the database refuses the save.
    const store::TableDef &table = m_binder.table();
    const QVariantList ownKey = key();
    for (const store::IndexDef &index : table.indexes) {
        if (!index.unique || index.fields.size() != 1 || index.fields.first().compare(m_keyField, Qt::CaseInsensitive) == 0)
            continue;
        for (const auto &[field, value] : values) {
            if (field.compare(index.fields.first(), Qt::CaseInsensitive) != 0)
                continue;
            // This lookup runs inside DBSave's guarded call, so its errors are handled there.
            const auto other = store::FindRegisterRow(context().database(), table.name, field, {value});
            const int keyAt = table.fieldIndex(m_keyField);
            if (other && other->values.value(keyAt) != ownKey.value(0)) {
                QWidget *control = m_binder.control(field);
                return QStringLiteral("%1: \"%2\" on jo rivillä \"%3\".")
                    .arg(LabelOf(control), value.toString().trimmed(), other->values.value(keyAt).toString().trimmed());
            }
        }
    }
    return std::nullopt;
}

void TRegisterWindow::remove()
{
    // The same blank-key and mayChange guard as the save, then the register's confirmation.
    if (m_key->text().trimmed().isEmpty() || !mayChange())
        return;
    if (!confirmDelete())
        return;
    DBDelete();
}

// Deletes by the key field's text without checking that a row was found. It is public and asks no
// confirmation; that is remove's job.
void TRegisterWindow::DBDelete()
{
    auto &c = context();
    const QVariantList k = key();
    if (!c.guarded(this, [&] { store::DeleteRegisterRow(c.database(), m_table, m_keyField, k); }))
        return;
    ClearScreen(true);
}

} // namespace vadov::registers
