/*
 * Pins the version suffix that the dialog derives from a CPU architecture name, then checks a
 * constructed dialog: its texts, frame, layout and pictures. The first test compares the suffix
 * function with literal strings. The second builds its expected version text with that same
 * function, so it holds on whichever CPU the test runs.
 */
#include "AboutDialog.h"

#include "Environment.h"

#include <QLabel>
#include <QLayout>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

TEST(AboutDialog, ArchitectureSuffixes)
{
    const struct {
        const char* architecture;
        const char* suffix;
    } cases[] = {
        { "arm64", ".a" },
        { "x86_64", ".i.a" },
        { "i386", "" },
        { "arm", "" },
        { "ARM64", "" },
        { "x86_64 ", "" },
        { "", "" },
    };
    // The name is matched whole and case-sensitively: "ARM64" and "x86_64 " with its trailing
    // blank both give an empty suffix, as "i386" does.
    for (const auto& c : cases)
        EXPECT_EQ(AboutDialog::architectureSuffix(QLatin1String(c.architecture)), QLatin1String(c.suffix))
            << c.architecture;
}

TEST(AboutDialog, TitleVersionAndFixedFrame)
{
    AboutDialog dialog(QStringLiteral("Lumvane Photo Test"), QStringLiteral("1.4.1.500"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Lumvane Photo Test"));
    auto* version = dialog.findChild<QLabel*>(QStringLiteral("labelVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(),
        QStringLiteral("Version 1.4.1.500") + AboutDialog::architectureSuffix(QSysInfo::currentCpuArchitecture()));
    // Equal minimum and maximum sizes are what fix the frame, since no resize can then change it.
    EXPECT_EQ(dialog.minimumSize(), QSize(700, 500));
    EXPECT_EQ(dialog.maximumSize(), QSize(700, 500));
    EXPECT_EQ(dialog.size(), QSize(700, 500));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.accessibleName(), QStringLiteral("AboutDialog"));

    // The fixed 20 x 20 spacer is gone: the version row is followed by the
    // logo grid.
    QLayout* layout = dialog.layout();
    ASSERT_EQ(layout->count(), 5);
    EXPECT_NE(layout->itemAt(1)->layout(), nullptr);
    EXPECT_EQ(layout->itemAt(1)->layout()->objectName(), QStringLiteral("gridLayout"));
    for (int i = 0; i < layout->count(); ++i)
        if (QSpacerItem* spacer = layout->itemAt(i)->spacerItem())
            EXPECT_NE(spacer->sizeHint(), QSize(20, 20));

    for (const char* name : { "label_3", "label_2" }) {
        auto* picture = dialog.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_TRUE(picture->text().isEmpty()) << name;
        // pixmap() gives a null pointer for a label without a picture, so the test stops here
        // before the next line dereferences it.
        ASSERT_NE(picture->pixmap(), nullptr) << name;
        EXPECT_FALSE(picture->pixmap()->isNull()) << name;
    }
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(),
        QStringLiteral("Beautify & Red-Eye powered by"));
}

} // namespace
