// Without a GUI application there are no displays to describe.

#include "apptrack.h"
#include "atconfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DocumentTestHelpers.h"

using namespace DocumentTestHelpers;

// Start and Stop are not called, so the document is read for its system part alone.
TEST(DocumentNoGuiTest, DisplayGeometriesAreNull)
{
    QTemporaryDir dir;
    ATApp app(dir.filePath(QStringLiteral("metrics.db")).toStdString());
    ATConfig config("", dir.path().toStdString(), "Lumvane Photo", "1.2.3", "v3");
    config.WriteJsonFile(&app, false);
    const QStringList files = QDir(dir.path()).entryList({ QStringLiteral("*.json") }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const Json::Value document = parseFile(dir.filePath(files[0]));
    ASSERT_TRUE(document["SysInfo"].isObject());
    // Reading a missing key of a const Json::Value also yields null, so the membership check is
    // what tells a key written as null from one left out.
    EXPECT_TRUE(document["SysInfo"].isMember("DisplayGeometries"));
    EXPECT_TRUE(document["SysInfo"]["DisplayGeometries"].isNull());
}
