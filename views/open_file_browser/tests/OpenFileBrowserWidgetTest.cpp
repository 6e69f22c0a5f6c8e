#include "OpenFileBrowserWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "Environment.h"

namespace {

QStringList paths(int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QStringLiteral("/photos/trip/img_%1.jpg").arg(i);
    return result;
}

class OpenFileBrowserBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_combo = m_bar.findChild<QComboBox*>(QStringLiteral("filenameComboBox"));
        m_label = m_bar.findChild<QLabel*>(QStringLiteral("fileslabel"));
        ASSERT_TRUE(m_combo);
        ASSERT_TRUE(m_label);
    }
    void TearDown() override { Environment::setProductId("Lumvane Photo"); }

    OpenFileBrowserWidget m_bar;
    QComboBox* m_combo = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace

TEST_F(OpenFileBrowserBar, CounterReadsPositionOfCount)
{
    struct Case {
        const char* productId;
        const char* text;
    } const cases[] = { { "VexmoorPaxtelPlugin", "3/12" }, { "Lumvane Photo", "3 of 12" },
        { "Vexmoor Deskline v3", "3 of 12" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productId);
        Environment::setProductId(c.productId);
        m_bar.setOpenFiles(paths(12), false);
        EXPECT_EQ(m_label->text(), QStringLiteral("1 of 12")); // the list's own counter never abbreviates
        m_bar.setCurrentFileIndex(2);
        EXPECT_EQ(m_label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(m_combo->currentIndex(), 2);
        EXPECT_EQ(m_combo->toolTip(), QStringLiteral("<p>/photos/trip/img_2.jpg</p>"));
    }
}

TEST_F(OpenFileBrowserBar, IndexesOutsideTheListChangeNothing)
{
    m_bar.setOpenFiles(paths(4), false);
    m_bar.setCurrentFileIndex(1);
    QSignalSpy requests(&m_bar, &OpenFileBrowserWidget::requestSetCurrentFileIndex);
    for (int index : { -1, 4, 40 }) {
        m_bar.setCurrentFileIndex(index);
        EXPECT_EQ(m_combo->currentIndex(), 1);
        EXPECT_EQ(m_label->text(), QStringLiteral("2 of 4"));
    }
    EXPECT_EQ(requests.count(), 0);
}

TEST_F(OpenFileBrowserBar, ProgramChangesOfTheEntryAreRelayedButRebuildsAreNot)
{
    QSignalSpy requests(&m_bar, &OpenFileBrowserWidget::requestSetCurrentFileIndex);
    QSignalSpy picks(&m_bar, &OpenFileBrowserWidget::filenameComboBoxChanged);
    m_bar.setOpenFiles(paths(3), false);
    m_bar.setOpenFiles(paths(5), false);
    EXPECT_EQ(requests.count(), 0);
    m_bar.setCurrentFileIndex(4);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toInt(), 4);
    EXPECT_EQ(picks.count(), 0);
}

TEST_F(OpenFileBrowserBar, AppendingKeepsEachPathsToolTip)
{
    m_bar.setOpenFiles(paths(3), false);
    m_bar.setCurrentFileIndex(1);
    m_bar.setOpenFiles({ QStringLiteral("/b/x.tif"), QStringLiteral("/c/y.png") }, true);
    ASSERT_EQ(m_combo->count(), 5);
    EXPECT_EQ(m_bar.openFiles().size(), 5);
    EXPECT_EQ(m_combo->itemText(3), QStringLiteral("x.tif"));
    EXPECT_EQ(m_combo->itemData(3, Qt::ToolTipRole).toString(), QStringLiteral("<p>/b/x.tif</p>"));
    EXPECT_EQ(m_combo->itemData(4, Qt::ToolTipRole).toString(), QStringLiteral("<p>/c/y.png</p>"));
    EXPECT_EQ(m_combo->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("<p>/photos/trip/img_0.jpg</p>"));
    EXPECT_EQ(m_label->text(), QStringLiteral("2 of 5"));
}

TEST_F(OpenFileBrowserBar, AnEmptyListEmptiesComboAndCounter)
{
    m_bar.setOpenFiles(paths(3), false);
    m_bar.setOpenFiles({}, false);
    EXPECT_EQ(m_combo->count(), 0);
    EXPECT_TRUE(m_label->text().isEmpty());
    EXPECT_TRUE(m_bar.openFiles().isEmpty());
}

TEST_F(OpenFileBrowserBar, ButtonsAskForPagesAndTheFormIsLaidOutAsDesigned)
{
    QSignalSpy next(&m_bar, &OpenFileBrowserWidget::requestNextPage);
    QSignalSpy previous(&m_bar, &OpenFileBrowserWidget::requestPreviousPage);
    auto* nextButton = m_bar.findChild<QPushButton*>(QStringLiteral("nextButton"));
    auto* previousButton = m_bar.findChild<QPushButton*>(QStringLiteral("previousButton"));
    ASSERT_TRUE(nextButton && previousButton);
    nextButton->click();
    previousButton->click();
    previousButton->click();
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 2);

    EXPECT_EQ(m_bar.objectName(), QStringLiteral("OpenFileBrowserWidget"));
    EXPECT_EQ(m_bar.accessibleName(), QStringLiteral("openFileBrowserWidget"));
    EXPECT_EQ(m_bar.maximumHeight(), 26);
    EXPECT_EQ(m_combo->minimumSize(), QSize(160, 24));
    EXPECT_FALSE(nextButton->icon().isNull());
    EXPECT_EQ(nextButton->toolTip(), QStringLiteral("<html><head/><body><p>Load the next photo</p></body></html>"));
}
