// The stack of modal operations: which callbacks run on push, remove,
// accept and cancel, also when a callback changes the stack itself.
#include "GlobalOperationsManager.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <memory>

namespace {

using Operation = GlobalOperationsManager::GlobalOperation;

// Operations named by one letter whose callbacks write "<name>.<callback>".
class Recorder {
public:
    // Creates the operation on first use and returns the same pointer for that letter afterwards,
    // so "+A" and "-A" mean one object. The callbacks capture this, so the recorder must stay
    // alive and in place while they can run.
    Operation* operation(char name)
    {
        auto& op = m_operations[name];
        if (!op) {
            op = std::make_unique<Operation>();
            const QString n(QChar::fromLatin1(name));
            op->accept = [this, n] { log << n + ".accept"; };
            op->cancel = [this, n] { log << n + ".cancel"; };
            op->suspend = [this, n] { log << n + ".suspend"; };
            op->resume = [this, n] { log << n + ".resume"; };
        }
        return op.get();
    }

    // Searches by address and answers '?' for a pointer the recorder did not create.
    QChar nameOf(const Operation* op) const
    {
        for (const auto& entry : m_operations)
            if (entry.second.get() == op)
                return QChar::fromLatin1(entry.first);
        return QChar('?');
    }

    QStringList log;

private:
    // Owns the operations; the manager holds only raw pointers to them.
    std::map<char, std::unique_ptr<Operation>> m_operations;
};

} // namespace

// Replays each row's steps on a fresh manager, then compares the complete call log, order
// included, and the remaining stack.
TEST(GlobalOperationsManager, CallbacksFollowThePushesAndRemovals)
{
    // Steps: "+X" pushes X, "-X" removes X, "a" accepts, "c" cancels.
    struct Case {
        const char* name;
        QStringList steps;
        QStringList calls;
        QString stack;
    };
    // In the last row the second push suspends A, since A is itself the top. The removal then
    // takes the lower of the two entries, so no resume is logged and one A stays.
    const Case cases[] = {
        { "push on empty", { "+A" }, {}, "A" },
        { "push suspends the top", { "+A", "+B" }, { "A.suspend" }, "AB" },
        { "removing the top resumes the next", { "+A", "+B", "-B" }, { "A.suspend", "A.resume" }, "A" },
        { "removing below the top calls nothing", { "+A", "+B", "+C", "-B" }, { "A.suspend", "B.suspend" },
            "AC" },
        { "removing the last calls nothing", { "+A", "-A" }, {}, "" },
        { "removing what is not there", { "+A", "-B" }, {}, "A" },
        { "accept and cancel go to the top", { "+A", "+B", "a", "c" }, { "A.suspend", "B.accept", "B.cancel" },
            "AB" },
        { "the same operation twice", { "+A", "+A", "-A" }, { "A.suspend" }, "A" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the manager, so the operations outlive the list that points to them.
        Recorder r;
        GlobalOperationsManager manager;
        for (const QString& step : c.steps) {
            // For "+B" this is 'B'. The one-letter steps "a" and "c" give 0, which is not used.
            const char name = step.size() > 1 ? step.at(1).toLatin1() : 0;
            if (step.startsWith('+'))
                manager.addOperation(r.operation(name));
            else if (step.startsWith('-'))
                manager.removeOperation(r.operation(name));
            else if (step == "a")
                manager.accept();
            else
                manager.cancel();
        }
        EXPECT_EQ(r.log, c.calls);
        // Built from bottom to top, so "AB" means B is on top.
        QString stack;
        for (Operation* op : manager.operations())
            stack += r.nameOf(op);
        EXPECT_EQ(stack, c.stack);
    }
}

// Pushing the picker runs crop.suspend, which removes crop while it is still the top, and that
// resumes base. Only then is the picker appended, giving [base, picker]. Cancelling removes the
// picker from within its own callback and resumes base a second time; crop.resume never runs.
TEST(GlobalOperationsManager, ASuspendThatRemovesItselfLetsThePickerLandOnTheBase)
{
    GlobalOperationsManager manager;
    QStringList log;
    Operation base;
    base.accept = [&] { log << "base.accept"; };
    base.cancel = [&] { log << "base.cancel"; };
    base.suspend = [&] { log << "base.suspend"; };
    base.resume = [&] { log << "base.resume"; };
    // Accept and cancel stay unset, as neither is called while crop is on top.
    Operation crop;
    crop.suspend = [&] {
        // Leaving crop mode takes the crop operation off the stack.
        log << "crop.suspend";
        manager.removeOperation(&crop);
    };
    crop.resume = [&] { log << "crop.resume"; };
    Operation picker;
    picker.cancel = [&] {
        log << "picker.cancel";
        manager.removeOperation(&picker);
    };

    manager.addOperation(&base);
    manager.addOperation(&crop);
    manager.addOperation(&picker);
    EXPECT_EQ(manager.operations(), (QList<Operation*> { &base, &picker }));
    manager.cancel();
    EXPECT_EQ(log, (QStringList { "base.suspend", "crop.suspend", "base.resume", "picker.cancel", "base.resume" }));
    EXPECT_EQ(manager.operations(), QList<Operation*> { &base });
}

// Covers the empty stack first, including removal of a null pointer that is not in the list, and
// then operations without callbacks.
TEST(GlobalOperationsManager, EmptyStacksAndUnsetCallbacksDoNothing)
{
    GlobalOperationsManager manager;
    manager.accept();
    manager.cancel();
    manager.removeOperation(nullptr);
    EXPECT_TRUE(manager.operations().isEmpty());

    Operation bare; // no callback set
    Operation other;
    // Pushing and removing the other operation reaches this one's unset suspend and resume. The
    // accept and cancel after that reach its other two.
    manager.addOperation(&bare);
    manager.addOperation(&other);
    manager.removeOperation(&other);
    manager.accept();
    manager.cancel();
    EXPECT_EQ(manager.operations(), QList<Operation*> { &bare });
}
