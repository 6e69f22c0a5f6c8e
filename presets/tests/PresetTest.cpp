/*
 * Checks a preset as a value: what a new one holds, which entry of its name and description maps
 * is chosen for a language, what copying and equality cover, and what reverting restores. The rule
 * tests run tables of cases, each on a new Preset, so that one case cannot influence the next.
 * Copying and reverting work on shared pointers and also look at the layer values held in the
 * parameter stack. Groups here are bare addresses with no object behind them, so these tests hold
 * only while the calls they make do not look inside a group.
 */
#include "Preset.h"

#include "Environment.h"

#include <gtest/gtest.h>

#include <QSharedPointer>

namespace {

using Map = QMap<QString, QString>;

// Each call gives a separate preset, owned by the returned pointer and freed with its last copy.
QSharedPointer<Preset> makePreset()
{
    return QSharedPointer<Preset>::create();
}

// Never followed: groups are only compared by address.
PresetGroup* fakeGroup(quintptr address)
{
    // The same number gives the same pointer, so a test can call this again to build the value it
    // expects.
    return reinterpret_cast<PresetGroup*>(address);
}

} // namespace

TEST(Preset, NewPreset)
{
    const QSharedPointer<Preset> p = makePreset();
    EXPECT_FALSE(p->isPersistent());
    EXPECT_EQ(p->version(), 6);
    EXPECT_EQ(p->uid(), 0);
    EXPECT_EQ(p->mapto(), -1);
    EXPECT_TRUE(p->autoGenerateIcon());
    EXPECT_FALSE(p->isRevertable());
    // One condition covers all five flags: any of them being set fails the line, without telling
    // which.
    EXPECT_FALSE(p->isCurrent() || p->isReadOnly() || p->isReadOnly4() || p->isReadOnly5() || p->isPristine());
    EXPECT_EQ(p->paramsStack()->count(), 4);
    EXPECT_FALSE(p->paramsStack()->gradFiltersEnabled());
    EXPECT_FALSE(p->params(1)->bGroupFinishing);
    EXPECT_FALSE(p->params(2)->bGroupFinishing);
    EXPECT_EQ(p->params(0)->iStrength, 100); // engine defaults
    // isNull() is stricter than isEmpty(): a name that is set but empty would fail here.
    EXPECT_TRUE(p->name().isNull());
    EXPECT_TRUE(p->description().isNull());
    EXPECT_TRUE(p->descriptionHTML().isNull());

    // Persistence follows from having a group. The same preset answered false above, and nothing
    // but the group has changed since.
    p->setGroup(fakeGroup(0x10));
    EXPECT_TRUE(p->isPersistent());
}

TEST(Preset, NameRule)
{
    struct Case {
        Map names;
        const char* language;
        const char* expected; // null: a null name
    };
    // The rows fix the order of choice: the "user" entry first, then the language asked for, then
    // English, then the first key. QMap sorts its keys, so with "fr" and "es" stored and "de"
    // asked for, "es" comes first and gives Español. Spaces around the chosen name are removed: "
    // Mine  " becomes "Mine".
    const Case cases[] = {
        { { { "user", "  Mine  " }, { "en", "English" } }, "de", "Mine" },
        { { { "user", "  Mine  " }, { "en", "English" } }, "en", "Mine" },
        { { { "fr", "Français" }, { "es", "Español" } }, "de", "Español" },
        { { { "fr", "Français" }, { "en", " English " } }, "de", "English" },
        { { { "fr", "Français" }, { "en", "English" } }, "fr", "Français" },
        { { { "user", "" }, { "en", "English" } }, "en", "" },
        { { { "user", "Mine" }, { "de", "Deutsch" } }, "de", "Mine" },
        { {}, "en", nullptr },
    };
    for (const Case& c : cases) {
        Preset p;
        p.setNames(c.names);
        const QString name = p.name(QString::fromLatin1(c.language));
        if (!c.expected) {
            EXPECT_TRUE(name.isNull());
        } else {
            // A null QString compares equal to an empty one, so EXPECT_EQ alone could not tell the
            // two apart.
            EXPECT_FALSE(name.isNull()) << c.expected;
            EXPECT_EQ(name, QString::fromUtf8(c.expected));
        }
    }
}

TEST(Preset, NullLanguageIsTheInterfaceLanguage)
{
    Preset p;
    // Taken from the environment and not written out, so the test does not depend on the language
    // it runs under.
    const QString language = Environment::languageIsoCode();
    p.setName(QStringLiteral("Here"));
    EXPECT_EQ(p.names().value(language), QStringLiteral("Here"));
    // A name stored under another language must not replace the one that name() finds without an
    // argument.
    p.setName(QStringLiteral("Elsewhere"), QStringLiteral("zz"));
    EXPECT_EQ(p.name(), QStringLiteral("Here"));
    p.setName(QStringLiteral("Empty key"), QStringLiteral(""));
    EXPECT_EQ(p.names().value(QString("")), QStringLiteral("Empty key"));
}

TEST(Preset, DescriptionRule)
{
    struct Case {
        Map descriptions;
        const char* language;
        const char* expected;
        const char* html;
    };
    // Here the language asked for comes before "user", the reverse of names: with "user" and "de"
    // stored, "de" gives Deutsch and "fr" gives the typed text. English and then the first key
    // follow, and spaces are kept. In the HTML form each CR and each LF becomes its own <br>, so
    // "\r\n" gives two, while markup such as <b> passes through unescaped.
    const Case cases[] = {
        { { { "user", "typed" }, { "de", "Deutsch" } }, "de", "Deutsch", "Deutsch" },
        { { { "user", "typed" }, { "de", "Deutsch" } }, "fr", "typed", "typed" },
        { { { "fr", "Français" }, { "en", " English " } }, "de", " English ", " English " },
        { { { "fr", "b" }, { "es", "a" } }, "de", "a", "a" },
        { { { "en", "one\n\ntwo" } }, "en", "one\n\ntwo", "one<br><br>two" },
        { { { "en", "one\r\ntwo" } }, "en", "one\r\ntwo", "one<br><br>two" },
        { { { "en", "a<b>\rc" } }, "en", "a<b>\rc", "a<b><br>c" },
        { { { "en", "" } }, "en", "", nullptr },
    };
    for (const Case& c : cases) {
        Preset p;
        p.setDescriptions(c.descriptions);
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(p.description(language), QString::fromUtf8(c.expected));
        const QString html = p.descriptionHTML(language);
        if (c.html)
            EXPECT_EQ(html, QString::fromUtf8(c.html));
        else
            EXPECT_TRUE(html.isNull());
    }

    // The same shape of map names by "user" first.
    Preset p;
    p.setNames({ { "user", "typed" }, { "de", "Deutsch" } });
    EXPECT_EQ(p.name(QStringLiteral("de")), QStringLiteral("typed"));
}

TEST(Preset, CopyValuesAndEquality)
{
    const QSharedPointer<Preset> source = makePreset();
    // The values set here differ from those of a new preset (uid 51 against 0, mapto 60 against
    // -1, version 5 against 6), so a field that copyValues() left out would show up below.
    source->setNames({ { "en", "Landscape" } });
    source->setDescriptions({ { "en", "Wide" } });
    source->setUid(51);
    source->setMapto(60);
    source->setVersion(5);
    source->setCurrent(true);
    source->setReadOnly(true);
    source->setReadOnly5(true);
    source->setGroup(fakeGroup(0x20));
    source->setPristine(true);
    source->setIconRepresentations({ { QStringLiteral("svg"), QByteArray("<svg/>") } });
    source->setSubCategory(3);
    source->setAutoGenerateIcon(false);
    source->params(2)->iFinishTemp = 17;
    source->paramsStack()->masks[2].type = 2;
    source->paramsStack()->setGradFiltersEnabled(true);

    const QSharedPointer<Preset> copy = makePreset();
    copy->copyValues(source);
    EXPECT_TRUE(*copy == *source);
    EXPECT_FALSE(copy->isPristine()); // not copied
    // The equality above does not cover the group, mapto, the sub-category or icon generation, so
    // these are checked one by one.
    EXPECT_EQ(copy->group(), fakeGroup(0x20));
    EXPECT_EQ(copy->mapto(), 60);
    EXPECT_EQ(copy->subCategory(), 3);
    EXPECT_TRUE(copy->isReadOnly5());
    EXPECT_FALSE(copy->autoGenerateIcon());
    EXPECT_EQ(copy->params(2)->iFinishTemp, 17);
    EXPECT_EQ(copy->paramsStack()->masks[2].type, 2u);
    EXPECT_TRUE(copy->paramsStack()->gradFiltersEnabled());

    // One change to a fresh copy, and whether the copy must still equal its source afterwards.
    struct Change {
        const char* what;
        std::function<void(Preset&)> apply;
        bool stillEqual;
    };
    // Rows with true name properties that operator== ignores, rows with false those it compares.
    // The pristine row sets what the copy already has, but the source is pristine, so the two do
    // differ there and still count as equal. Layer values are compared only in part: iFinishTemp
    // counts, pcOpacity of layer 0 does not.
    const Change changes[] = {
        { "mapto", [](Preset& p) { p.setMapto(1); }, true },
        { "sub-category", [](Preset& p) { p.setSubCategory(9); }, true },
        { "pristine", [](Preset& p) { p.setPristine(false); }, true },
        { "readonly4", [](Preset& p) { p.setReadOnly4(true); }, true },
        { "group", [](Preset& p) { p.setGroup(nullptr); }, true },
        { "icon generation", [](Preset& p) { p.setAutoGenerateIcon(true); }, true },
        { "current", [](Preset& p) { p.setCurrent(false); }, false },
        { "read-only", [](Preset& p) { p.setReadOnly(false); }, false },
        { "uid", [](Preset& p) { p.setUid(52); }, false },
        { "version", [](Preset& p) { p.setVersion(6); }, false },
        { "name", [](Preset& p) { p.setName(QStringLiteral("Other"), QStringLiteral("en")); }, false },
        { "description", [](Preset& p) { p.setDescriptions({}); }, false },
        { "icons", [](Preset& p) { p.setIconRepresentations({}); }, false },
        { "icon bytes",
          [](Preset& p) { p.setIconRepresentations({ { QStringLiteral("svg"), QByteArray("<svg></svg>") } }); },
          false },
        { "a layer", [](Preset& p) { p.params(2)->iFinishTemp = 18; }, false },
        { "blend strength", [](Preset& p) { p.params(0)->pcOpacity = 1; }, true },
    };
    for (const Change& c : changes) {
        // Copied anew for each row, so changes do not add up.
        Preset changed;
        changed.copyValues(source);
        c.apply(changed);
        EXPECT_EQ(changed == *source, c.stillEqual) << c.what;
        EXPECT_EQ(changed != *source, !c.stillEqual) << c.what;
    }

    const QSharedPointer<Preset> params = makePreset();
    // Takes over the layer values only as far as checked here: the uid stays 0 although the source
    // has 51.
    params->copyParams(source);
    EXPECT_EQ(params->params(2)->iFinishTemp, 17);
    EXPECT_EQ(params->uid(), 0);
}

TEST(Preset, Revert)
{
    const QSharedPointer<Preset> p = makePreset();
    int emitted = 0;
    // A lambda connected without a context object runs directly inside the emit, so the count is
    // up to date as soon as revert() returns.
    QObject::connect(p.data(), &Preset::changed, [&emitted] { ++emitted; });

    p->setUid(4);
    // Without a revert state this does nothing: no signal, and the uid stays 4.
    p->revert();
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(p->uid(), 4);

    const QSharedPointer<Preset> state = makePreset();
    state->setUid(9);
    state->setName(QStringLiteral("Saved"), QStringLiteral("en"));
    state->setGroup(fakeGroup(0x30));
    state->params(0)->iStrength = 42;
    p->setRevertState(state);
    // Set after the state and different from the state's group, to show that revert() keeps the
    // preset's own group.
    p->setGroup(fakeGroup(0x40));
    EXPECT_TRUE(p->isRevertable());

    p->params(0)->iStrength = 7;
    p->revert();
    // Exactly one signal, so setRevertState() and setGroup() before it sent none.
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(p->uid(), 9);
    EXPECT_EQ(p->name(QStringLiteral("en")), QStringLiteral("Saved"));
    EXPECT_EQ(p->params(0)->iStrength, 42);
    EXPECT_EQ(p->group(), fakeGroup(0x40));
    EXPECT_TRUE(p->isRevertable());

    // A second edit and revert show that the state survives its use and shares no layer values
    // with the preset: 8 goes back to 42 again.
    p->params(0)->iStrength = 8;
    p->revert();
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(p->params(0)->iStrength, 42);

    // A null pointer takes the state away.
    p->setRevertState(QSharedPointer<Preset>());
    EXPECT_FALSE(p->isRevertable());
}
