#pragma once
// Draws a preset's icon from an SVG document: the document as it is in the
// off state, and with every "#FFFFFF" replaced by the highlight colour in
// the on state (only the upper-case form of white is recoloured). Draws
// once; later changes do not change the cached icon. Needs a
// QGuiApplication.

#include <QByteArray>
#include <QIcon>
#include <QSize>
#include <QString>

class PresetSvgIconGenerator {
public:
    // Largest built-in SVG file read by the path constructor.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // Reads the document from a built-in resource: path must start with
    // ":/" and name a regular file of at most kMaxFileBytes. Any other path
    // (a file-system path from a preset file, say) is not opened and gives
    // an empty document. An invalid size becomes 64 by 64.
    PresetSvgIconGenerator(const QString& path, const QSize& size);
    PresetSvgIconGenerator(const QByteArray& document, const QSize& size);

    QByteArray file() const { return m_file; }
    void setFile(const QByteArray& document) { m_file = document; }
    QSize size() const { return m_size; }
    void setSize(const QSize& size) { m_size = size; }
    // The colour text put in place of "#FFFFFF", as given.
    void setHighlightColor(const QString& color) { m_highlightColor = color; }

    // A null icon for an empty document (nothing is cached then). A
    // document that does not parse gives two transparent pixmaps.
    QIcon icon() const;

private:
    QSize m_size;
    QByteArray m_file;
    QString m_highlightColor;
    mutable QIcon m_icon;
};
