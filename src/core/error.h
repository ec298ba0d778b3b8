#pragma once

#include <QString>
#include <exception>

namespace vadov {

// Base of the program's own exceptions. The text is meant for the user: callers show it
// in an error box as it stands.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that cannot be read as the number it should be.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace vadov
