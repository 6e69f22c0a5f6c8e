/*
 * Holds a preset's language-dependent texts and its copying, revert and comparison. Both text
 * lookups resolve a null language through one helper, then walk fallback chains that differ in
 * order. revert() builds on copyValues(), which emits nothing, so listeners hear one signal after
 * all values are in place. Each preset keeps its own parameter stack from constructor to
 * destructor.
 */
#include "Preset.h"

#include "Environment.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kUserKey = QStringLiteral("user");
const QString kEnglishKey = QStringLiteral("en");

QString interfaceLanguageIfNull(const QString& language)
{
    // Only a null string is replaced; an empty but non-null one is looked up as a key of its own.
    return language.isNull() ? Environment::languageIsoCode() : language;
}

} // namespace

Preset::Preset()
    : m_uid(0)
    , m_mapto(-1)
    , m_version(Environment::pcversion())
    , m_current(false)
    , m_readOnly(false)
    , m_readOnly4(false)
    , m_readOnly5(false)
    , m_group(nullptr)
    , m_pristine(false)
    , m_subCategory(0)
    , m_autoGenerateIcon(true)
    , m_params(new QVXMParams(4))
{
    m_params->setGradFiltersEnabled(false);
    m_params->params[1].bGroupFinishing = false;
    m_params->params[2].bGroupFinishing = false;
}

Preset::~Preset()
{
    delete m_params;
}

void Preset::setName(const QString& name, const QString& language)
{
    m_names[interfaceLanguageIfNull(language)] = name;
}

QString Preset::name(const QString& language) const
{
    // The key's presence decides, not its text: an empty "user" entry still hides an "en" one.
    auto it = m_names.constFind(kUserKey);
    if (it != m_names.constEnd())
        return it.value().trimmed();
    it = m_names.constFind(interfaceLanguageIfNull(language));
    if (it != m_names.constEnd())
        return it.value().trimmed();
    it = m_names.constFind(kEnglishKey);
    if (it != m_names.constEnd())
        return it.value().trimmed();
    if (!m_names.isEmpty())
        return m_names.first().trimmed();
    return QString();
}

QString Preset::description(const QString& language) const
{
    // Unlike in name(), the requested language beats "user" here: with "de" and "user" stored,
    // asking for "de" gives the "de" text.
    for (const QString& key : { interfaceLanguageIfNull(language), kUserKey, kEnglishKey }) {
        auto it = m_descriptions.constFind(key);
        if (it != m_descriptions.constEnd())
            return it.value();
    }
    if (!m_descriptions.isEmpty())
        return m_descriptions.first();
    return QString();
}

QString Preset::descriptionHTML(const QString& language) const
{
    const QString text = description(language);
    if (text.isEmpty())
        return QString();
    // Each character is a break of its own, so "a\r\nb" becomes "a<br><br>b".
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    return text.split(lineBreak).join(QStringLiteral("<br>"));
}

void Preset::copyValues(const QSharedPointer<Preset>& other)
{
    if (!other || other.data() == this)
        return;
    m_names = other->m_names;
    m_descriptions = other->m_descriptions;
    m_uid = other->m_uid;
    m_version = other->m_version;
    m_current = other->m_current;
    m_readOnly = other->m_readOnly;
    m_readOnly4 = other->m_readOnly4;
    m_readOnly5 = other->m_readOnly5;
    m_group = other->m_group;
    m_iconRepresentations = other->m_iconRepresentations;
    m_icon = other->m_icon;
    m_autoGenerateIcon = other->m_autoGenerateIcon;
    m_mapto = other->m_mapto;
    m_subCategory = other->m_subCategory;
    // Copies the contents, not the pointer: with a shared stack, both destructors would delete it.
    m_params->CopyParams(other->m_params);
}

void Preset::copyParams(const QSharedPointer<Preset>& other)
{
    if (other && other.data() != this)
        m_params->CopyParams(other->m_params);
}

void Preset::revert()
{
    if (!m_revertState)
        return;
    // Keep a reference: the state must outlive the copy even if a slot
    // connected to changed() replaces it.
    const QSharedPointer<Preset> state = m_revertState;
    // copyValues() overwrites the group with the state's, so it is put back before changed() lets
    // slots see it.
    PresetGroup* const group = m_group;
    copyValues(state);
    m_group = group;
    emit changed();
}

bool operator==(const Preset& a, const Preset& b)
{
    // Equal stacks are not enough: presets with uids 3 and 4 differ even after copyParams().
    return a.paramsStack()->IsEqual(b.paramsStack()) && a.names() == b.names()
        && a.iconRepresentations() == b.iconRepresentations() && a.descriptions() == b.descriptions()
        && a.uid() == b.uid() && a.version() == b.version() && a.isCurrent() == b.isCurrent()
        && a.isReadOnly() == b.isReadOnly();
}
