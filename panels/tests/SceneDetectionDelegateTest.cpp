// The revert button at the right end of the scene preset list's rows.

#include "SceneDetectionDelegate.h"

#include "Preset.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Qt::UserRole is 256, so the items carry their preset under role 257.
const int kPresetRole = Qt::UserRole + 1;

// Three rows cover the delegate's cases: row 0 has a preset with a revert state, row 1 a preset
// without one, row 2 no preset at all. The tests call the delegate directly with a hand-made
// option, so positions depend on the row member and not on how the view lays out its items.
class RevertButton : public ::testing::Test {
protected:
    RevertButton()
    {
        revertable->setName(QStringLiteral("Edited"));
        // The revert state is a preset too; its different name is what later shows that a revert
        // took place.
        auto state = QSharedPointer<Preset>::create();
        state->setName(QStringLiteral("As detected"));
        revertable->setRevertState(state);
        plain->setName(QStringLiteral("Plain"));
        auto* a = new QStandardItem(QStringLiteral("Edited"));
        a->setData(QVariant::fromValue(revertable), kPresetRole);
        auto* b = new QStandardItem(QStringLiteral("Plain"));
        b->setData(QVariant::fromValue(plain), kPresetRole);
        model.appendRow(a);
        model.appendRow(b);
        model.appendRow(new QStandardItem(QStringLiteral("No preset")));
        view.setModel(&model);
        view.resize(200, 120);
    }

    // initFrom() also derives a state from the view. It is replaced as a whole, so selection and
    // hover come from the argument alone.
    QStyleOptionViewItem option(QStyle::State state) const
    {
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.rect = row;
        o.state = QStyle::State_Enabled | state;
        return o;
    }

    // The row painted by the delegate, or by the base class alone.
    QImage paint(int rowIndex, QStyle::State state, bool base = false)
    {
        // One pixel wider and higher than the row, 201 by 31, which leaves room for lines drawn on
        // its far edges. Both paintings start from the same black, so a difference between them
        // comes from the painting.
        QImage image(row.size() + QSize(1, 1), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        if (base)
            QStyledItemDelegate().paint(&painter, option(state), model.index(rowIndex, 0));
        else
            delegate.paint(&painter, option(state), model.index(rowIndex, 0));
        return image;
    }

    // Returns what editorEvent() returns, that is, whether the delegate handled the release. As in
    // a real release, the left button is the cause and is no longer among the pressed ones.
    bool release(int rowIndex, QPoint at, QStyle::State state)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        return delegate.editorEvent(&event, &model, option(state), model.index(rowIndex, 0));
    }

    const QRect row { 0, 0, 200, 30 }; // top 0, bottom 29, right 199
    QSharedPointer<Preset> revertable = QSharedPointer<Preset>::create();
    QSharedPointer<Preset> plain = QSharedPointer<Preset>::create();
    // Members are destroyed in reverse order: the delegate goes before the view it was given, and
    // the view before this model.
    QStandardItemModel model;
    QListView view;
    SceneDetectionDelegate delegate { &view };
};

TEST_F(RevertButton, IconAndHitAreaSitAtTheRightEnd)
{
    // In these rows the icon ends 5 short of QRect::right(): 199 - 5 - 20 = 174 for the first. The
    // hit area starts at the icon's left edge and runs to one pixel before the row's right and
    // bottom edges, here 198 and 28.
    const struct {
        QRect row;
        QRectF icon;
        QRect hit;
    } cases[] = {
        { QRect(0, 0, 200, 30), QRectF(174, 0, 20, 29), QRect(QPoint(174, 0), QPoint(198, 28)) },
        { QRect(10, 40, 100, 31), QRectF(84, 40, 20, 30), QRect(QPoint(84, 40), QPoint(108, 69)) },
        { QRect(0, 0, 50, 2), QRectF(43, 0, 1, 1), QRect(QPoint(43, 0), QPoint(48, 0)) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneDetectionDelegate::iconRect(c.row), c.icon) << c.row.height();
        EXPECT_EQ(SceneDetectionDelegate::hitArea(c.row), c.hit) << c.row.height();
    }
}

TEST_F(RevertButton, IconIsPaintedOnlyForARevertablePresetInASelectedOrHoveredRow)
{
    const QRect icon = SceneDetectionDelegate::iconRect(row).toRect();
    const struct {
        int row;
        QStyle::State state;
        bool icon;
    } cases[] = {
        { 0, QStyle::State_Selected, true },
        { 0, QStyle::State_MouseOver, true },
        { 0, QStyle::State_None, false },
        { 1, QStyle::State_Selected, false },
        { 1, QStyle::State_MouseOver, false },
        { 2, QStyle::State_Selected, false },
    };
    for (const auto& c : cases) {
        const QImage painted = paint(c.row, c.state);
        // The base class's painting of the same row and state is the yardstick, so selection and
        // hover colours cancel out.
        const QImage plainPaint = paint(c.row, c.state, true);
        bool differs = false;
        for (int y = icon.top(); y <= icon.bottom() && !differs; ++y)
            for (int x = icon.left(); x <= icon.right() && !differs; ++x)
                differs = painted.pixel(x, y) != plainPaint.pixel(x, y);
        EXPECT_EQ(differs, c.icon) << c.row << " " << int(c.state);
        bool outside = false;
        // Samples a single line, halfway down the row, from x = 0 to 173.
        for (int x = 0; x < icon.left() && !outside; ++x)
            outside = painted.pixel(x, 15) != plainPaint.pixel(x, 15);
        EXPECT_FALSE(outside) << "nothing changes left of the icon";
    }
}

TEST_F(RevertButton, ReleaseInTheHitAreaRevertsEvenInAPlainRow)
{
    // The first case has neither selection nor hover: the icon is not painted then, yet the
    // release still reverts.
    const struct {
        const char* name;
        int row;
        QPoint at;
        QStyle::State state;
        bool reverts;
        bool handled;
    } cases[] = {
        { "inside, plain row", 0, QPoint(180, 10), QStyle::State_None, true, true },
        { "icon's left edge", 0, QPoint(174, 0), QStyle::State_Selected, true, true },
        { "last pixel inside", 0, QPoint(198, 28), QStyle::State_Selected, true, true },
        { "right edge", 0, QPoint(199, 10), QStyle::State_Selected, false, false },
        { "left of the icon", 0, QPoint(173, 10), QStyle::State_Selected, false, false },
        { "not revertable", 1, QPoint(180, 10), QStyle::State_Selected, false, false },
        { "no preset", 2, QPoint(180, 10), QStyle::State_Selected, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A revert changes the shared preset's name, so it is restored for each case. The revert
        // state is not set again, so it has to survive earlier reverts.
        revertable->setName(QStringLiteral("Edited"));
        plain->setName(QStringLiteral("Plain"));
        EXPECT_EQ(release(c.row, c.at, c.state), c.handled);
        EXPECT_EQ(revertable->name(), c.reverts ? QStringLiteral("As detected") : QStringLiteral("Edited"));
        EXPECT_EQ(plain->name(), QStringLiteral("Plain"));
    }
}

TEST_F(RevertButton, ToolTipOnlyInsideTheHitAreaOfARevertableRow)
{
    view.show();
    const struct {
        const char* name;
        int row;
        QPoint at;
        bool shown;
    } cases[] = {
        // Shown last: a tool tip once shown fades out only on a timer.
        { "outside", 0, QPoint(100, 10), false },
        { "not revertable", 1, QPoint(180, 10), false },
        { "no preset", 2, QPoint(180, 10), false },
        { "inside", 0, QPoint(180, 10), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event takes both the position in the view, which decides about the hit area, and the
        // global one, where a tip is placed.
        QHelpEvent event(QEvent::ToolTip, c.at, view.mapToGlobal(c.at));
        EXPECT_EQ(delegate.helpEvent(&event, &view, option(QStyle::State_None), model.index(c.row, 0)), c.shown);
        EXPECT_EQ(QToolTip::isVisible(), c.shown);
        if (c.shown)
            EXPECT_EQ(QToolTip::text(), QStringLiteral("Revert to AI Preset Selection"));
    }
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(180, 10), QPoint(180, 10));
    // The position would hit the button of row 0, so the missing view, and below the missing
    // event, is the sole reason for the refusal.
    EXPECT_FALSE(delegate.helpEvent(&event, nullptr, option(QStyle::State_None), model.index(0, 0)));
    EXPECT_FALSE(delegate.helpEvent(nullptr, &view, option(QStyle::State_None), model.index(0, 0)));
}

} // namespace
