#pragma once

#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace vadov::store {
class Database;
class TableCursor;
}

namespace vadov::shell {

class TLyxLocalize;

// A non-widget part of a window with texts of its own (a lookup dialog), which translation
// reaches through this interface.
class TranslatableComponent {
public:
    virtual ~TranslatableComponent() = default;
    virtual void translateTexts(TLyxLocalize &localize, const QString &windowName) = 0;
};

// Shows a window in the workstation's language from the translation table KAANNOS, and adds
// every text that has no row yet, so that translators find them all. Finnish, the language
// the windows are made in, never touches the table.
class TLyxLocalize {
public:
    struct Found {
        QString text;
        int status; // 1: in use; 2: not in use
    };

    TLyxLocalize(store::Database *database, QWidget *window);

    store::Database *Database;
    QString TableName = QStringLiteral("KAANNOS");
    QString IndexFieldNames = QStringLiteral("LGKieli;LGSovellus;LGAvain");
    bool Transliterate = true;
    QString Language;
    QString Sovellus;
    bool Enabled = true;
    bool RunOnLoad = false;
    bool SaveFin = false;
    QString LastError;

    // One message text: the translation in use, else the Finnish default (added when missing).
    QString Translate(const QString &key, const QString &defaultText);
    // The owning window's caption and the texts of its components.
    void TranslateWindow();

    // With the table open (inside TranslateWindow or Translate).
    std::optional<Found> Lookup(const QString &key);
    void AddKey(const QString &key, const QString &text);
    // Looks a text up and returns what to show: a found text in use replaces it; a missing
    // key is added with the text. Empty texts are left alone.
    QString TranslateText(const QString &key, const QString &text);

private:
    bool isFinnish() const;
    void translateObject(QObject *object, const QString &windowName);

    QWidget *m_window;
    store::TableCursor *m_cursor = nullptr; // open only during one translation
};

} // namespace vadov::shell
