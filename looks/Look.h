#pragma once
// One look: a colour lookup table stored as a .cube file, with its display
// names per language ("user" for a name that does not depend on the
// language), an order value and the 32-digit identifier by which
// parameters and presets refer to it, plus what the looks browser shows
// with it (thumbnail, loading indicator, favourite mark).
//
// A plain value, copied member by member (the favourites keep copies). The
// group pointer is a back-reference set by LookGroup::appendLook; the
// group owns the looks it holds. GUI thread only.

#include <cstdint>

#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QString>

class LookGroup;
class QXmlStreamReader;
class QXmlStreamWriter;

class Look {
public:
    Look() = default;

    // names[language], else "user", else "en", else the smallest code's
    // name, else null. A null language is the interface language; an empty
    // one is used as it is.
    QString name(const QString& language = QString()) const;

    QMap<QString, QString> names() const { return m_names; }
    void setNames(const QMap<QString, QString>& names) { m_names = names; }
    // The cube file's name, without any folder.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    // 32 lower-case hexadecimal digits; empty when not computed.
    QString guid() const { return m_guid; }
    void setGuid(const QString& guid) { m_guid = guid; }
    // -1 when the look has no order value.
    int order() const { return m_order; }
    void setOrder(int order) { m_order = order; }

    QImage thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage& thumbnail) { m_thumbnail = thumbnail; }
    bool loadingIndicator() const { return m_loadingIndicator; }
    void setLoadingIndicator(bool on) { m_loadingIndicator = on; }
    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool favorite) { m_favorite = favorite; }
    LookGroup* group() const { return m_group; }
    void setGroup(LookGroup* group) { m_group = group; }

    // The looks folder's text followed directly by the file name.
    QString filePath() const;

    // Reads a "look" element up to its end tag; the reader stands on its
    // start tag. The GUID is computed from prefix + relativeFolder + "/" +
    // file name when baseFolder is not empty and the cube file exists
    // there. Returns null when the look names a file that is not a bare
    // file name (a folder part, "." or ".."), which is logged and dropped.
    static Look* fromXml(QXmlStreamReader& reader, const QString& baseFolder,
        const QString& relativeFolder, const QString& prefix);
    // Reads a "names" element into the names; a "name" without "lang" is
    // skipped.
    void readNames(QXmlStreamReader& reader);
    // The look of a cube file found in a folder: its name without ".cube"
    // under "user"; the file is not tested.
    static Look* fromPath(const QString& baseFolder, const QString& relativeFolder,
        const QString& fileName, const QString& prefix);
    void toXml(QXmlStreamWriter& writer) const;
    void writeNames(QXmlStreamWriter& writer) const;

private:
    int32_t m_order = -1;
    QString m_fileName;
    QMap<QString, QString> m_names;
    QString m_guid;
    LookGroup* m_group = nullptr;
    QImage m_thumbnail;
    bool m_loadingIndicator = false;
    bool m_favorite = false;
};

Q_DECLARE_METATYPE(Look*)

namespace LookNames {

// The language lookup shared by looks and look groups (see Look::name).
QString lookup(const QMap<QString, QString>& names, const QString& language);
// Reads a "names" element into names; a "name" without "lang" is skipped
// with its text.
void read(QXmlStreamReader& reader, QMap<QString, QString>& names);
// Writes a "names" element, one "name" per code in ascending order.
void write(QXmlStreamWriter& writer, const QMap<QString, QString>& names);
// Whether a "filename" text is a bare file name: not empty, no folder
// separator, not "." or "..", no NUL.
bool isBareFileName(const QString& fileName);

} // namespace LookNames
