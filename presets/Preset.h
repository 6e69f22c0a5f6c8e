#pragma once
// A named, versioned correction preset: a four-layer parameter stack (layer
// 0 the main correction, 1 and 2 the graduated filters, 3 the finishing
// tools) with names and descriptions per language ("en", "de", ... or
// "user" for a name the user typed), a number, editing and storage flags
// and stored icons.
//
// Always created inside a QSharedPointer and handled through it. The
// preset owns its stack; its group pointer is a back-reference that the
// groups set and clear. No lock: callers sharing a preset between threads
// keep its reads and writes apart.
//
// The XML parts: the correction element of layer 0 (versions 3 to 6, and
// the version-2 form), and the tool-preset elements that layer elements,
// the correction element and the tool panels' preset files are built of.
// Writers emit flat elements into whatever element the caller opened.
// Readers look at the element the reader stands on: they take it (reading
// its text, which moves past its end) and return true, or leave it and
// return false. Values that do not parse take their encoding's fallback.

#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "IconRepresentation.h"
#include "QVXMParams.h"

class PresetGroup;
class QXmlStreamReader;
class QXmlStreamWriter;

class Preset : public QObject {
    Q_OBJECT
public:
    // uid 0, mapto -1, the current parameter version, flags off, icon
    // generation on, four default layers with the graduated filters off and
    // no finishing group on layers 1 and 2.
    Preset();
    ~Preset() override;

    // ---- Names and descriptions ------------------------------------------

    // A null language stands for the interface language.
    void setName(const QString& name, const QString& language = QString());
    // Trimmed: "user", else the language, else "en", else the smallest key;
    // null for an empty map.
    QString name(const QString& language = QString()) const;
    // As stored: the language, else "user", else "en", else the smallest
    // key; null for an empty map.
    QString description(const QString& language = QString()) const;
    // The description with every carriage return and line feed made "<br>";
    // null when the description is empty.
    QString descriptionHTML(const QString& language = QString()) const;

    const QMap<QString, QString>& names() const { return m_names; }
    void setNames(const QMap<QString, QString>& names) { m_names = names; }
    const QMap<QString, QString>& descriptions() const { return m_descriptions; }
    void setDescriptions(const QMap<QString, QString>& descriptions) { m_descriptions = descriptions; }

    // ---- Plain values ------------------------------------------------------

    int uid() const { return m_uid; }
    void setUid(int uid) { m_uid = uid; }
    // The uid a scene label maps to; -1 for none.
    int mapto() const { return m_mapto; }
    void setMapto(int mapto) { m_mapto = mapto; }
    // The preset format version the preset is written in.
    int version() const { return m_version; }
    void setVersion(int version) { m_version = version; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current) { m_current = current; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly4() const { return m_readOnly4; }
    void setReadOnly4(bool readOnly) { m_readOnly4 = readOnly; }
    bool isReadOnly5() const { return m_readOnly5; }
    void setReadOnly5(bool readOnly) { m_readOnly5 = readOnly; }
    PresetGroup* group() const { return m_group; }
    void setGroup(PresetGroup* group) { m_group = group; }
    bool isPristine() const { return m_pristine; }
    void setPristine(bool pristine) { m_pristine = pristine; }
    const QList<IconRepresentation>& iconRepresentations() const { return m_iconRepresentations; }
    void setIconRepresentations(const QList<IconRepresentation>& icons) { m_iconRepresentations = icons; }
    int subCategory() const { return m_subCategory; }
    void setSubCategory(int subCategory) { m_subCategory = subCategory; }
    bool autoGenerateIcon() const { return m_autoGenerateIcon; }
    void setAutoGenerateIcon(bool on) { m_autoGenerateIcon = on; }

    // True when the preset belongs to a group.
    bool isPersistent() const { return m_group != nullptr; }

    // ---- Icon ------------------------------------------------------------------

    // The cached icon; drawn first (highlight "#46D2F2") when icon
    // generation is on and nothing is cached. Null when generation is off
    // and nothing was cached or copied in, and while a stored SVG gives
    // nothing to draw (tried again at the next call).
    QIcon icon();
    // A newly drawn icon; the cache is left alone. An empty colour stands
    // for "#46D2F2". Drawn from the first "svg" representation, else from
    // the first "builtIn" one (a built-in resource path, UTF-8, up to the
    // first zero byte), else from the initials of name(): SVG icons are 64
    // by 64, initials 32 by 32.
    QIcon generateIcon(const QString& highlightColor) const;
    // The next icon() draws again.
    void clearIcon() { m_icon = QIcon(); }
    // A copy of the first representation of exactly that format; null
    // format and data when there is none.
    IconRepresentation representationFor(const QString& format) const;

    // ---- Parameters --------------------------------------------------------

    // Layer 0 to 3 of the stack; the index is not checked.
    VXMParams* params(int layer) { return &m_params->params[layer]; }
    const VXMParams* params(int layer) const { return &m_params->params[layer]; }
    QVXMParams* paramsStack() { return m_params; }
    const QVXMParams* paramsStack() const { return m_params; }

    // ---- Copies and revert -------------------------------------------------

    // Names, descriptions, uid, version, the current and read-only flags,
    // the group pointer, the icons, the auto-generate flag, mapto, the
    // sub-category and the whole stack. Not the pristine flag nor the
    // revert state; emits nothing. A null other changes nothing.
    void copyValues(const QSharedPointer<Preset>& other);
    // Every layer, mask, the crop and the graduated-filter flag.
    void copyParams(const QSharedPointer<Preset>& other);

    bool isRevertable() const { return !m_revertState.isNull(); }
    // Holds state for revert(); null clears it.
    void setRevertState(const QSharedPointer<Preset>& state) { m_revertState = state; }
    // Takes the revert state's values, keeping this preset's group, and
    // emits changed(). Nothing without a revert state. The state stays.
    void revert();

    // ---- Profile element -----------------------------------------------------

    // One "profile" element in the layout of the preset's version: 2, or 3
    // to 6. Any other version writes nothing. asEditable writes the
    // read-only markers as "false".
    void toXml(QXmlStreamWriter& writer, bool asEditable) const;
    // Whether toXml writes this preset's version.
    bool isWritable() const;
    // Called on a "profile" start element; returns after its end. Presets
    // of version 5 or older are migrated and made read-only. A version
    // newer than the current one puts the reader in the error state;
    // callers then drop the preset. One older than 2 is read (and left out
    // when written). Only whether withIcons is non-zero counts.
    static QSharedPointer<Preset> fromXml(QXmlStreamReader& reader, bool builtIn, double withIcons);

    void writeVersion2(QXmlStreamWriter& writer, bool asEditable) const;
    void writeVersion3Plus(QXmlStreamWriter& writer, bool asEditable, int version) const;
    void writeNames(QXmlStreamWriter& writer) const;
    void writeDescriptions(QXmlStreamWriter& writer) const;
    // "correctionLayer<index>" for a layer from 1 to count - 1 whose mask is
    // on; nothing otherwise.
    void writeCorrectionLayer(QXmlStreamWriter& writer, int index) const;
    void writeIcons(QXmlStreamWriter& writer) const;
    void readNames(QXmlStreamReader& reader);
    void readDescriptions(QXmlStreamReader& reader);
    void readCorrectionLayer(QXmlStreamReader& reader, int index);
    void readIcons(QXmlStreamReader& reader, bool withIcons);

    // ---- Correction element (layer 0) --------------------------------------

    // One "correction" element: the 142 parameter elements, then the
    // selective-colour elements.
    void writeCorrection(QXmlStreamWriter& writer) const;
    // The version-2 "correction" element: 66 parameter elements, switches
    // combined with their group switches.
    void writeCorrectionVersion2(QXmlStreamWriter& writer) const;
    // Called on the start of a "correction" element; reads its children
    // into layer 0 and returns after its end (or a stream error, which
    // stays in the reader). Derives the group switches when the element
    // has none and the dark-skin switch when it has no "bDarkSkin".
    void readCorrection(QXmlStreamReader& reader);

    // ---- Tool-preset elements ------------------------------------------------

    // The ten finishing switches and values of a layer (0 to count - 1).
    static void writeFinishingTools(const QVXMParams* stack, QXmlStreamWriter& writer, int layer);
    static bool readFinishingTools(QVXMParams* stack, QXmlStreamReader& reader, int layer);
    // The sky and foliage looks of a layer (0 to count - 1).
    static void writeLut(const QVXMParams* stack, QXmlStreamWriter& writer, int layer);
    static bool readLut(QVXMParams* stack, QXmlStreamReader& reader, int layer);
    // The mask of a layer from 1 to count - 1; nothing for other layers or
    // for a mask of type 0.
    static void writeMask(const QVXMParams* stack, QXmlStreamWriter& writer, int layer);
    static bool readMask(QVXMParams* stack, QXmlStreamReader& reader, int layer);
    // Selective and split colour of layer 0, with the colour range the
    // selective-colour panel has selected (setting "SelectiveColorIndex",
    // kept within 0..7).
    static void writeSelectiveColor(const QVXMParams* stack, QXmlStreamWriter& writer);
    static bool readSelectiveColor(QVXMParams* stack, QXmlStreamReader& reader);
    // "r|a|m|p|H|S|L".
    static QString writeSelectiveColorBlock(const VXMP_SELECTIVECOLOR& range);
    // Parses "r|a|m|p|H|S|L" into range, or zeroes all seven unless seven
    // integers are found; returns how many were found (-1 for empty text).
    static int readSelectiveColorBlock(VXMP_SELECTIVECOLOR& range, const QByteArray& text);

signals:
    void changed();

private:
    QMap<QString, QString> m_names;
    QMap<QString, QString> m_descriptions;
    int32_t m_uid;
    int32_t m_mapto;
    int32_t m_version;
    bool m_current;
    bool m_readOnly;
    bool m_readOnly4;
    bool m_readOnly5;
    PresetGroup* m_group;
    bool m_pristine;
    QList<IconRepresentation> m_iconRepresentations;
    int32_t m_subCategory;
    QIcon m_icon; // the cached icon; drawn by the icon generation
    bool m_autoGenerateIcon;
    QVXMParams* m_params;
    QSharedPointer<Preset> m_revertState;
};

// Same stack (QVXMParams::IsEqual), names, icons (in order), descriptions,
// uid, version, current and read-only flags. mapto, readonly4/5, pristine,
// group, sub-category, cached icon and revert state do not count.
bool operator==(const Preset& a, const Preset& b);
inline bool operator!=(const Preset& a, const Preset& b) { return !(a == b); }
