// The face selection panel over the engine host on skimage's astronaut. The
// test program's own folder holds no face kit, so the engine's face search
// fails there, and the panel must say so rather than "No faces detected".
#include "FaceSelectionWidget.h"

#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Environment.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"
#include "TestPhotos.h"
#include "VxmImage.h"

TEST(FaceSelectionOverTheEngine, AFailedSearchIsShownWithItsCauseNotAsNoFaces)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Face Selection Engine Test"), QStringLiteral("1"));
    QSettings().clear();
    QTemporaryDir work;
    const QString path = QString::fromStdString(folder + "/astronaut.png");
    const SharedVxmImage image = SharedVxmImage::create(path);
    auto* platform = new QVXMPlatform("Lumvane", QStringLiteral(LUMVANE_BIN_DIR), work.path(), work.path(),
        QVXMPlatform::Modes(), image.data());
    ASSERT_EQ(platform->loadImageFromFile(path, nullptr, 2400), 0);
    image->setPlatform(platform);
    EXPECT_NE(platform->faceSearchFailure().indexOf(QStringLiteral("libLibFace.so")), -1)
        << platform->faceSearchFailure().toStdString();

    SFBFacesModel model(image);
    FaceSelectionWidget panel;
    panel.setSFBFacesModel(&model);
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("faceListWidget"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Detection failed"));
    const QString cause = list->item(0)->toolTip();
    EXPECT_NE(cause.indexOf(QStringLiteral("face detector kit")), -1) << cause.toStdString();
    image->setPlatform(nullptr);
}
