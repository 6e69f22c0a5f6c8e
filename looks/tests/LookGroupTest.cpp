// Look records and look groups: names, membership and removal by index.
#include "Look.h"
#include "LookGroup.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

using Names = QMap<QString, QString>;

} // namespace

// When the asked language is missing, user goes before en, and without either the smallest code is
// taken: asking for Italian with only fr and de gives de. A name that is present but empty still
// counts as found.
TEST(Look, NameLookup)
{
    struct Case {
        Names names;
        QString language;
        QString expected;
    };
    const Case cases[] = {
        { { { "de", "Warm" }, { "en", "Warm en" } }, "fr", "Warm en" },
        { { { "de", "Warm" }, { "en", "Warm en" } }, "de", "Warm" },
        { { { "fr", "Chaud" }, { "de", "Warm" } }, "it", "Warm" }, // smallest code
        { { { "user", "Mine" }, { "en", "English" } }, "fr", "Mine" },
        { { { "de", "" }, { "en", "English" } }, "de", "" }, // present even when empty
        { { { "", "Blank code" }, { "en", "English" } }, "", "Blank code" },
    };
    for (const Case& c : cases) {
        Look look;
        look.setNames(c.names);
        EXPECT_EQ(look.name(c.language), c.expected) << c.language.toStdString();
        // The same table runs through a group as well, so both classes have to follow one lookup
        // rule.
        LookGroup group;
        group.setNames(c.names);
        EXPECT_EQ(group.name(c.language), c.expected);
    }
    // Without names the result is a null string, not merely an empty one.
    EXPECT_TRUE(Look().name(QStringLiteral("en")).isNull());
    EXPECT_EQ(LookGroup(QStringLiteral("Film"), nullptr).name(QString()), QStringLiteral("Film"));

    // A new look.
    const Look look;
    EXPECT_EQ(look.order(), -1);
    EXPECT_TRUE(look.guid().isEmpty() && look.fileName().isEmpty());
    EXPECT_EQ(look.group(), nullptr);
    EXPECT_FALSE(look.isFavorite() || look.loadingIndicator());
}

TEST(LookGroup, AppendAndRemoveByIndex)
{
    LookGroup film(QStringLiteral("Film"), nullptr);
    LookGroup other(QStringLiteral("Other"), nullptr);
    // The spies must exist before the first append, or its signal would be missed.
    QSignalSpy added(&film, &LookGroup::lookAdded);
    QSignalSpy removed(&film, &LookGroup::lookRemoved);

    auto* warm = new Look;
    auto* cold = new Look;
    film.appendLook(warm);
    other.appendLook(cold);
    EXPECT_EQ(warm->group(), &film);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<Look*>(), warm);

    // The model rows carry the look pointers in role 257.
    QStandardItemModel model;
    auto* warmRow = new QStandardItem;
    // removeLook gets only an index, so the look to remove has to be found through this item data.
    warmRow->setData(QVariant::fromValue(warm), Qt::UserRole + 1);
    auto* coldRow = new QStandardItem;
    coldRow->setData(QVariant::fromValue(cold), Qt::UserRole + 1);
    model.appendRow(warmRow);
    model.appendRow(coldRow);

    // An index whose look belongs to another group, or an invalid index, must leave the list alone
    // and send no signal.
    film.removeLook(model.index(1, 0)); // another group's look
    film.removeLook(QModelIndex());
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(film.looks().size(), 1);

    film.removeLook(model.index(0, 0));
    ASSERT_EQ(removed.count(), 1);
    // The signal carries the index passed in, not the look.
    EXPECT_EQ(removed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    EXPECT_TRUE(film.looks().isEmpty());
}
