// The bundle's registration: what the deliverables read is there after it,
// a second registration changes nothing, and unregistering takes it out.

#include <QFile>

#include <gtest/gtest.h>

#include "BuiltInResources.h"

namespace {

QByteArray styleSheet()
{
    QFile file(QStringLiteral(":/Style/lumvane.css"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(BuiltInResources, RegistersAndUnregistersTheBundle)
{
    EXPECT_EQ(qInitResources_resources(), 1);
    const QByteArray sheet = styleSheet();
    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_EQ(sheet.indexOf('\0'), -1);
    EXPECT_TRUE(sheet.contains("QMainWindow")) << "the application style sheet";

    EXPECT_EQ(qInitResources_resources(), 1);
    EXPECT_EQ(styleSheet(), sheet);

    EXPECT_EQ(qCleanupResources_resources(), 1);
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/Style/lumvane.css")));

    EXPECT_EQ(qInitResources_resources(), 1);
    EXPECT_EQ(styleSheet(), sheet);
}
