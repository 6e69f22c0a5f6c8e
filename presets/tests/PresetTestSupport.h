#pragma once
// Small helpers of the preset tests: documents written through a callback,
// readers standing on an element, captured log lines and isolated settings.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>

namespace PresetTest {

// Settings of their own for the test process (under the private XDG
// folders of TestHome).
void useTestSettings();

// <root> ... </root>, the content written by fill.
QByteArray document(const QString& root, const std::function<void(QXmlStreamWriter&)>& fill);

// A reader standing on the start of the document's first element.
std::unique_ptr<QXmlStreamReader> readerOnRoot(const QByteArray& xml);

// The names of the children of the first element of the document, or of
// its first child element named `inside` when given.
QStringList childNames(const QByteArray& xml, const QString& inside = QString());

// The text of the first element of that name, null when there is none.
QString elementText(const QByteArray& xml, const QString& name);

// Lines of the "presets.xml" log category while an object lives.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    QStringList lines() const;
};

QStringList readLines(const QString& path);

} // namespace PresetTest
