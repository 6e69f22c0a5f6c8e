/*
 * Exercises the process-wide state behind Environment's static calls: engine pointers, the clipart
 * flag and its observers, simple switches, the display colour space, the head-crop record and the
 * file-type lists. A value goes in through one static call and is read back through another, so it
 * outlives the test that set it. The fixture clears the holder and two engine slots after each
 * test, and several tests put their own values back as their last step. Engine pointers are built
 * from the addresses of local ints and are only compared.
 */
#include "Environment.h"

#include "ClipartDetectionObserver.h"
#include "SDEngineHolderBase.h"

#include "QtPrinters.h"

#include <QColorSpace>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Stand-ins: Environment only stores and hands out these pointers.
IVXMAIEngine* engine(int& storage)
{
    // The same int gives an equal pointer on each call, so a test can rebuild the expected value.
    // No engine object lives at that address, so the result must never be dereferenced.
    return reinterpret_cast<IVXMAIEngine*>(&storage);
}

// A holder that knows two models, 20211221 and 7. Loading a known uid switches m_sdEngine, while
// an unknown one leaves the engine and the current uid as they were.
class FakeHolder : public SDEngineHolderBase {
public:
    int loadSDEngine(int uid) override
    {
        // Recorded before 0 is mapped, so the list keeps what the caller really passed: 0, 7, 99
        // rather than 20211221, 7, 99.
        requested.push_back(uid);
        if (uid == 0)
            uid = 20211221;
        if (uid == 20211221 || uid == 7) {
            current = uid;
            m_sdEngine = engine(uid == 7 ? other : builtin);
        }
        // For an unknown uid this is the model still in use: 99 after 7 returns 7, and before any
        // load it returns -1.
        return current;
    }
    bool hasModelForSDuid(int uid) override { return uid == 20211221 || uid == 7; }

    int builtin = 0;
    int other = 0;
    int current = -1;
    std::vector<int> requested;
};

class EnvironmentSlots : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The registered holder is a local of the test body and is already gone here, so the slot
        // is emptied before the next test can reach it.
        Environment::setSDEngineHolder(nullptr);
        Environment::setAiEngine(nullptr);
        Environment::setAiEngineSkintone(nullptr);
    }
};

TEST_F(EnvironmentSlots, HolderAnswersForTheEnginesOnceRegistered)
{
    int direct = 0;
    int skin = 0;
    Environment::setAiEngine(engine(direct));
    Environment::setAiEngineSkintone(engine(skin));
    EXPECT_EQ(Environment::aiEngine(), engine(direct));
    EXPECT_EQ(Environment::aiEngineSkintone(), engine(skin));

    FakeHolder holder;
    Environment::setSDEngineHolder(&holder);
    // A registered holder hides the engine set directly. Its null is passed on, with no fallback
    // to the earlier pointer.
    EXPECT_EQ(Environment::aiEngine(), nullptr) << "no model loaded yet";
    EXPECT_EQ(Environment::aiEngineSkintone(), nullptr);
    // Set after registration and seen at once, so the engine is read from the holder on each call,
    // not copied when the holder is registered.
    holder.m_skintoneEngine = engine(skin);
    EXPECT_EQ(Environment::aiEngineSkintone(), engine(skin));

    // 0 stands for the built-in model, whose own uid is reported back.
    EXPECT_FALSE(Environment::loadSDEngine(0));
    EXPECT_EQ(Environment::aiEngine(), engine(holder.builtin));
    // True is expected only where the holder answers with the uid asked for: 7 gives 7, but 0
    // gives 20211221 and 99 gives 7.
    EXPECT_TRUE(Environment::loadSDEngine(7));
    EXPECT_EQ(Environment::aiEngine(), engine(holder.other));
    EXPECT_FALSE(Environment::loadSDEngine(99)) << "unknown uid keeps the current model";
    EXPECT_EQ(holder.requested, (std::vector<int> { 0, 7, 99 }));

    EXPECT_TRUE(Environment::hasModelForSDuid(7));
    EXPECT_FALSE(Environment::hasModelForSDuid(99));
}

TEST_F(EnvironmentSlots, PlainEngineAndDelegateSlots)
{
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    Environment::setAiEngineDynamic(engine(a));
    Environment::setAiEngineAicolor(engine(b));
    Environment::setAiEngineFDfront(engine(c));
    Environment::setAiEngineFDback(engine(d));
    Environment::setAiEngineFacemesh(engine(e));
    // Read back only after all five are set, so a setter that wrote into another's slot would show
    // up as a wrong address.
    EXPECT_EQ(Environment::aiEngineDynamic(), engine(a));
    EXPECT_EQ(Environment::aiEngineAicolor(), engine(b));
    EXPECT_EQ(Environment::aiEngineFDfront(), engine(c));
    EXPECT_EQ(Environment::aiEngineFDback(), engine(d));
    EXPECT_EQ(Environment::aiEngineFacemesh(), engine(e));

    int delegate = 0;
    Environment::setProcessingDelegate(reinterpret_cast<IVXMProcessingDelegate*>(&delegate));
    EXPECT_EQ(Environment::processingDelegate(), reinterpret_cast<IVXMProcessingDelegate*>(&delegate));
    Environment::setRawLibHandle(&delegate);
    EXPECT_EQ(Environment::rawLibHandle(), &delegate);
    Environment::setLoadedSDPath(QStringLiteral("/models/a.pnn"));
    EXPECT_EQ(Environment::loadedSDPath(), QStringLiteral("/models/a.pnn"));
}

TEST_F(EnvironmentSlots, ClipartObserversAreCalledInOrderOnChangeOnly)
{
    // The checks below count on the flag starting as on; the last line of the test turns it on
    // again.
    ASSERT_TRUE(Environment::isClipartDetectionEnabled());
    // Declared before the observers so that it is destroyed after them, since their callbacks hold
    // it by reference.
    std::vector<std::pair<int, bool>> calls;
    // Constructing an observer registers it; no add call is needed, and calls arrive in order of
    // construction.
    ClipartDetectionObserver first([&](bool on) { calls.push_back({ 1, on }); });
    ClipartDetectionObserver second([&](bool on) { calls.push_back({ 2, on }); });

    Environment::setClipartDetectionEnabled(true);
    EXPECT_TRUE(calls.empty());

    Environment::setClipartDetectionEnabled(false);
    EXPECT_FALSE(Environment::isClipartDetectionEnabled());
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>> { { 1, false }, { 2, false } }));

    calls.clear();
    {
        ClipartDetectionObserver twice([&](bool on) { calls.push_back({ 3, on }); });
        // The constructor has already added it once, so this makes a second entry. Duplicates are
        // kept, hence two { 3, true } calls for one change.
        Environment::addClipartDetectionObserver(&twice);
        Environment::setClipartDetectionEnabled(true);
        EXPECT_EQ(calls, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true }, { 3, true }, { 3, true } }));
    }
    calls.clear();
    Environment::setClipartDetectionEnabled(false);
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>> { { 1, false }, { 2, false } }))
        << "a destroyed observer is gone, however often it was added";
    Environment::setClipartDetectionEnabled(true);
}

TEST_F(EnvironmentSlots, ObserverWithoutCallbackFailsOnObserve)
{
    // An empty callback is accepted at construction and only throws when called. The flag is not
    // changed while this observer lives, as that would call it too.
    ClipartDetectionObserver empty { std::function<void(bool)>() };
    EXPECT_THROW(empty.observe(true), std::bad_function_call);
}

TEST_F(EnvironmentSlots, PlainSwitches)
{
    Environment::setImagesNeedCategoryPresetOnLoad(false);
    Environment::setNeedSkintoneDetection(false);
    Environment::setIsPhotoshopPlugin(true);
    Environment::setShowBuyMore(false);
    EXPECT_FALSE(Environment::imagesNeedCategoryPresetOnLoad());
    EXPECT_FALSE(Environment::needSkintoneDetection());
    EXPECT_TRUE(Environment::isPhotoshopPlugin());
    EXPECT_FALSE(Environment::showBuyMore());
    Environment::setImagesNeedCategoryPresetOnLoad(true);
    Environment::setNeedSkintoneDetection(true);
    Environment::setIsPhotoshopPlugin(false);
    Environment::setShowBuyMore(true);
}

TEST_F(EnvironmentSlots, DisplayColorSpace)
{
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_FALSE(p3.isEmpty());
    Environment::setDisplayColorSpace(p3.constData(), p3.size());
    EXPECT_EQ(Environment::displayColorSpace(), QColorSpace(QColorSpace::DisplayP3));

    // A zero length keeps the previous profile, unlike unreadable bytes, which replace it with
    // sRGB below.
    Environment::setDisplayColorSpace(p3.constData(), 0);
    EXPECT_EQ(Environment::displayColorSpace(), QColorSpace(QColorSpace::DisplayP3)) << "length 0 changes nothing";

    const char junk[] = "not an ICC profile at all";
    Environment::setDisplayColorSpace(junk, int(sizeof(junk)));
    EXPECT_EQ(Environment::displayColorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST_F(EnvironmentSlots, HeadCropRecord)
{
    VXMTOPHEADParams p = Environment::getVXMTOPHEADParams();
    EXPECT_EQ(p.topHeadAdjustDisabled, 0);
    // Doubles are compared exactly, so a default computed as 0.3 - 0.1 would not pass for 0.2.
    EXPECT_EQ(p.minTopHeadGap, 0.1);
    EXPECT_EQ(p.topHeadGapTolerance, 0.2);
    EXPECT_EQ(p.topHeadGapDamping, 0.5);
    EXPECT_EQ(p.reservedInts[4], 15);
    EXPECT_EQ(p.reservedDoubles[8], 0.2);
    // The getter's result was copied into p, so the stored record changes only through the setter.
    p.topHeadAdjustDisabled = 1;
    Environment::setVXMTOPHEADParams(p);
    EXPECT_EQ(Environment::getVXMTOPHEADParams().topHeadAdjustDisabled, 1);
    Environment::setVXMTOPHEADParams(VXMTOPHEADParams());
}

TEST_F(EnvironmentSlots, SupportedExtensions)
{
    // An empty list means no restriction, not that nothing is supported.
    Environment::setSupportedFileTypes({});
    EXPECT_TRUE(Environment::isSupportedExtension(QStringLiteral("anything")));

    Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"),
                                         QStringLiteral("PNG") });
    // Entries come out in the given order, with JPEG widened to jpg and jpeg, and TIF to tif and
    // tiff.
    EXPECT_EQ(Environment::supportedExtensions(),
              (QStringList { "jpg", "jpeg", "tif", "tiff", "bmp", "png" }));
    struct Case {
        const char* ext;
        bool supported;
    };
    // Matching ignores case, and once a list is set the empty extension is refused.
    for (const Case& c : { Case { "JPG", true }, Case { "Tiff", true }, Case { "png", true }, Case { "nef", false },
                           Case { "gif", false }, Case { "", false } })
        EXPECT_EQ(Environment::isSupportedExtension(QString::fromLatin1(c.ext)), c.supported) << c.ext;

    Environment::setSupportedFileTypes({ QStringLiteral("jpg"), QStringLiteral("WebP") });
    // An entry without a known alias keeps its spelling, WebP, yet still matches webp.
    EXPECT_EQ(Environment::supportedExtensions(), (QStringList { "jpg", "jpeg", "WebP" }));
    EXPECT_TRUE(Environment::isSupportedExtension(QStringLiteral("webp")));
    Environment::setSupportedFileTypes({});
}

TEST_F(EnvironmentSlots, RawExtensions)
{
    EXPECT_EQ(Environment::supportedRawExtensions().size(), 20);
    EXPECT_EQ(Environment::supportedRawExtensions().first(), QStringLiteral("nef"));
    EXPECT_EQ(Environment::supportedRawExtensions().last(), QStringLiteral("psd"));
    EXPECT_TRUE(Environment::isSupportedRawExtension(QStringLiteral("CR3")));
    EXPECT_TRUE(Environment::isSupportedRawExtension(QStringLiteral("dng")));
    EXPECT_FALSE(Environment::isSupportedRawExtension(QStringLiteral("jpg")));
}

TEST_F(EnvironmentSlots, OpenGLProbeLeavesNothingBehind)
{
    // Either answer is accepted, as a machine may lack OpenGL. The probe must only repeat itself
    // and leave no context current on this thread.
    const bool available = Environment::isOpenGLAvailable();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(Environment::isOpenGLAvailable(), available) << "the same answer every time";
}

} // namespace
