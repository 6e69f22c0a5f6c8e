/*
 * Prints Qt values as text in failed checks; GoogleTest finds these overloads by
 * argument-dependent lookup, in the global namespace they share with the types.
 */
#pragma once
// Readable GoogleTest output for Qt values.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '(' << list.join(QStringLiteral(", ")).toStdString() << ')';
}

inline void PrintTo(const QUrl& url, std::ostream* os)
{
    *os << url.toString().toStdString();
}
