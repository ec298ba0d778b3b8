/*
 * Translates a window's texts, and single message texts, through a database table keyed by
 * language, application and text key. Translate and TranslateWindow each open their own cursor on
 * that table, point m_cursor at it while they work and clear it afterwards. Lookup, AddKey and
 * TranslateText therefore only reach the table during one of those calls; outside them a lookup
 * finds nothing and an add does nothing. TranslateWindow hands every descendant object of the
 * window to translateObject, which builds keys such as window.object.Caption or .Hint and writes
 * back only texts that came out different. A key with no row is appended with the text the window
 * already shows, so the table gathers every text in use.
 */
#include "localize.h"

#include "hints.h"
#include "radiogroup.h"

#include "store/tablecursor.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace vadov::shell {

TLyxLocalize::TLyxLocalize(store::Database *database, QWidget *window) : Database(database), m_window(window) {}

// The language code matches in any letter case ("fin", "Fin"). Setting SaveFin sends Finnish
// through the table as well, so its missing keys get added too.
bool TLyxLocalize::isFinnish() const
{
    return !SaveFin && Language.toUpper() == QLatin1String("FIN");
}

// Searches the cursor's index for language, application and key. Gives status 1 when LGKaytossa is
// set and 2 otherwise. Gives nothing when no cursor is open or no row exists.
std::optional<TLyxLocalize::Found> TLyxLocalize::Lookup(const QString &key)
{
    if (!m_cursor || !m_cursor->findKey({Language, Sovellus, key}))
        return std::nullopt;
    return Found{m_cursor->text(QStringLiteral("LGTeksti")),
                 m_cursor->value(QStringLiteral("LGKaytossa")).toBool() ? 1 : 2};
}

void TLyxLocalize::AddKey(const QString &key, const QString &text)
{
    // Outside Translate and TranslateWindow there is no cursor, so no row is added.
    if (!m_cursor)
        return;
    try {
        m_cursor->append();
        m_cursor->setValue(QStringLiteral("LGKieli"), Language);
        m_cursor->setValue(QStringLiteral("LGSovellus"), Sovellus);
        m_cursor->setValue(QStringLiteral("LGAvain"), key);
        // The stored text is cut to 255 characters.
        m_cursor->setValue(QStringLiteral("LGTeksti"), text.left(255));
        m_cursor->setValue(QStringLiteral("LGKaytossa"), true);
        m_cursor->setValue(QStringLiteral("LGKaannetty"), 0);
        m_cursor->post();
    } catch (const Error &e) {
        // Another workstation may have added the same key a moment ago.
        m_cursor->cancel();
        // Cancelling leaves the cursor usable for the next key. The message stays in LastError
        // until TranslateWindow clears it on its next run.
        LastError = e.message();
    }
}

// A row in use returns its LGTeksti. A row not in use (status 2) returns the given text unchanged.
// A missing row is appended and the given text is returned.
QString TLyxLocalize::TranslateText(const QString &key, const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto found = Lookup(key);
    if (!found) {
        AddKey(key, text);
        return text;
    }
    return found->status == 1 ? found->text : text;
}

QString TLyxLocalize::Translate(const QString &key, const QString &defaultText)
{
    if (isFinnish() || !Database)
        return defaultText;
    // The application name defaults to the executable's complete base name, so "kassa.bin" gives
    // "kassa". It is kept for later calls.
    if (Sovellus.isEmpty())
        Sovellus = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QString result = defaultText;
    try {
        // The cursor lives only inside this try. m_cursor is cleared after the try, also when an
        // Error leaves it early, so it never points at a destroyed cursor.
        store::TableCursor cursor(*Database, TableName);
        cursor.setIndexFieldNames(IndexFieldNames);
        cursor.open();
        m_cursor = &cursor;
        const auto found = Lookup(key);
        if (!found)
            AddKey(key, defaultText);
        else if (found->status == 1)
            result = found->text;
    } catch (const Error &) {
        // The table cannot be read: the Finnish text stands.
    }
    m_cursor = nullptr;
    return result;
}

void TLyxLocalize::translateObject(QObject *object, const QString &windowName)
{
    const QString name = object->objectName();
    // Components with texts of their own translate themselves, even when they have no object name.
    if (auto *component = dynamic_cast<TranslatableComponent *>(object)) {
        component->translateTexts(*this, windowName);
        return;
    }
    // Without a name, no key can be formed for the object.
    if (name.isEmpty())
        return;
    // Example: window "formPasswd" and object "OKBtn" give "formPasswd.OKBtn.Caption" and
    // "formPasswd.OKBtn.Hint".
    const QString prefix = windowName + QLatin1Char('.') + name + QLatin1Char('.');
    const auto captionAndHint = [&](QObject *o) {
        const QString caption = Caption(o);
        const QString translated = TranslateText(prefix + QStringLiteral("Caption"), caption);
        if (translated != caption)
            SetCaption(o, translated);
        const QString hint = Hint(o);
        const QString translatedHint = TranslateText(prefix + QStringLiteral("Hint"), hint);
        if (translatedHint != hint)
            SetHint(o, translatedHint);
    };
    if (auto *group = qobject_cast<RadioGroup *>(object)) {
        captionAndHint(group);
        const QStringList items = group->items();
        for (int i = 0; i < items.size(); ++i) {
            // Items are keyed by their position, so "Items_0" is the first item. Reordering the
            // items changes which row each one reads.
            const QString translated = TranslateText(prefix + QStringLiteral("Items_%1").arg(i), items[i]);
            if (translated != items[i])
                group->setItemText(i, translated);
        }
    } else if (qobject_cast<QLabel *>(object) || qobject_cast<QAbstractButton *>(object) || qobject_cast<QAction *>(object)) {
        // This branch also returns for a button whose parent is a radio group.
        if (auto *button = qobject_cast<QAbstractButton *>(object); button && qobject_cast<RadioGroup *>(button->parent()))
            return; // an item of a radio group, translated with its group
        if (auto *action = qobject_cast<QAction *>(object); action && action->isSeparator())
            return;
        captionAndHint(object);
    } else if (qobject_cast<QLineEdit *>(object)) {
        const QString hint = Hint(object);
        const QString translated = TranslateText(prefix + QStringLiteral("Hint"), hint);
        if (translated != hint)
            SetHint(object, translated);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
        const QString hint = Hint(tabs);
        const QString translated = TranslateText(prefix + QStringLiteral("Hint"), hint);
        if (translated != hint)
            SetHint(tabs, translated);
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            const QString pagePrefix = prefix + page->objectName() + QLatin1Char('.');
            const QString caption = tabs->tabText(i);
            // The tab caption is set back even when unchanged. The tooltip changes only with a
            // changed page hint, shortened by ShortHint.
            tabs->setTabText(i, TranslateText(pagePrefix + QStringLiteral("Caption"), caption));
            const QString pageHint = Hint(page);
            const QString translatedPageHint = TranslateText(pagePrefix + QStringLiteral("Hint"), pageHint);
            if (translatedPageHint != pageHint) {
                SetHint(page, translatedPageHint);
                tabs->setTabToolTip(i, ShortHint(translatedPageHint));
            }
        }
    }
}

void TLyxLocalize::TranslateWindow()
{
    if (Sovellus.isEmpty())
        Sovellus = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (isFinnish())
        return;
    LastError.clear();
    // LastError has already been cleared at this point. A disabled translator, an empty language,
    // a missing window or a missing database then leaves the window as it is.
    if (!Enabled || Language.isEmpty() || !m_window || !Database)
        return;
    try {
        store::TableCursor cursor(*Database, TableName);
        cursor.setIndexFieldNames(IndexFieldNames);
        cursor.open();
        m_cursor = &cursor;
        const QString windowName = m_window->objectName();
        const QString caption = m_window->windowTitle();
        if (!caption.isEmpty()) {
            const QString key = windowName + QStringLiteral(".Title");
            // A caption row replaces the caption whether it is in use or not.
            if (const auto found = Lookup(key))
                m_window->setWindowTitle(found->text);
            else
                AddKey(key, caption);
        }
        // findChildren returns all descendants, not only direct children, so nested widgets,
        // actions and tab pages each pass through translateObject once.
        for (QObject *object : m_window->findChildren<QObject *>()) {
            try {
                translateObject(object, windowName);
            } catch (const Error &) {
                // One component's failure does not stop the others.
            }
        }
    } catch (const Error &) {
        // The table cannot be read: the window keeps its Finnish texts.
    }
    m_cursor = nullptr;
}

} // namespace vadov::shell
