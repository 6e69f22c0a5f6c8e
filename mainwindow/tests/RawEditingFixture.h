#pragma once
// Shared by the RAW editing tests over the real engine host: the
// environment of build/bin with Debian's thread-safe LibRaw, small DNG
// files written by the test, documents for them, and waits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUndoStack>

#include "BaseCommand.h"
#include "Environment.h"
#include "EventLoopWaits.h"
#include "IVXMPlatform.h"
#include "Preset.h"
#include "RawEditorWindow.h"
#include "RecordEquality.h"
#include "TestFiles.h"
#include "VXMRecords.h"
#include "VxmImage.h"
#include "VxmImageState.h"

namespace rawtest {

inline QSharedPointer<VXMRAWParams> rawCopy(const SharedVxmImage& image)
{
    return QSharedPointer<VXMRAWParams>::create(*image->rawParams());
}

// The text of the image's undo step i; empty when there is none.
inline QString stepText(const SharedVxmImage& image, int i)
{
    const auto* step = dynamic_cast<const BaseCommand<VxmImageState>*>(image->undoStack()->command(i));
    return step ? step->cmdId() : QString();
}

// Counts the new corrected previews of image: those of a loaded image, not
// the announcement of the old ones going when it is unloaded.
inline QMetaObject::Connection countPreviews(const SharedVxmImage& image, int* count)
{
    VxmImage* document = image.data();
    return QObject::connect(document, &VxmImage::requestImageChange, [document, count](VxmImage::ImageTypes types) {
        const VxmImage::LoadStatus status = document->loadStatus();
        if (types.testFlag(VxmImage::CORRECTED_LOWRES) && (status == VxmImage::LOADED || status == VxmImage::READY))
            ++*count;
    });
}

// The RAW editor windows that are open now.
inline QList<RawEditorWindow*> openEditors()
{
    QList<RawEditorWindow*> editors;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<RawEditorWindow*>(widget); editor && editor->isVisible())
            editors << editor;
    }
    return editors;
}

class RawEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Raw Editing Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("work")));
        static void* raw = VxmPlatformRawInit(LIBRAW_R_PATH);
        ASSERT_NE(raw, nullptr) << "thread-safe LibRaw " << LIBRAW_R_PATH;
        Environment::setRawLibHandle(raw);
        QSettings().clear();
        qRegisterMetaType<QList<SharedVxmImage>>();
    }

    void TearDown() override
    {
        for (RawEditorWindow* editor : openEditors())
            editor->close();
        settle();
    }

    // Lets pending loads end and deferred deletions run.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString writeDng(const QString& name) const
    {
        const QString file = path(name);
        EXPECT_TRUE(testimages::writeDng(file.toStdString(), 96, 64, 48, 32)) << name.toStdString();
        return file;
    }

    QString writeBroken(const QString& name) const
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a camera file");
        return file;
    }

    // A document for file whose RAW record has exposure on at ev.
    static SharedVxmImage document(const QString& file, float ev)
    {
        SharedVxmImage image(new VxmImage(file));
        image->setPreset(QSharedPointer<Preset>::create(), QString(), NO_PUSH);
        auto raw = rawCopy(image);
        raw->bExposure = true;
        raw->fExposure = ev;
        raw->params.iStrength = int(ev * 10);
        image->setCorrectionParamsRaw(raw);
        return image;
    }

    // Three DNG documents at 0, 0.5 and 1 EV.
    QList<SharedVxmImage> threeDocuments() const
    {
        QList<SharedVxmImage> images;
        for (int i = 0; i < 3; ++i)
            images << document(writeDng(QStringLiteral("%1.dng").arg(i)), 0.5f * float(i));
        return images;
    }

    QTemporaryDir m_dir;
};

} // namespace rawtest
