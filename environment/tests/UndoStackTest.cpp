/*
 * Checks how a StackManager turns the stateChanged signal of an Undoable into commands on its
 * QUndoStack. Document emits the signal with a command and a push option, and the tests then look
 * at the stack. CountingCommand counts its redo calls and deletions, which shows whether a command
 * was applied, kept or thrown away.
 */
#include "StackManager.h"
#include "Undoable.h"

#include <QCoreApplication>
#include <QThread>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

struct Counters {
    int redone = 0;
    int deleted = 0;
};

class CountingCommand : public QUndoCommand {
public:
    CountingCommand(const QString& text, Counters& counters, int mergeId = -1)
        : QUndoCommand(text)
        , m_counters(counters)
        , m_mergeId(mergeId)
    {
    }
    ~CountingCommand() override { ++m_counters.deleted; }

    void redo() override { ++m_counters.redone; }
    void undo() override {}
    int id() const override { return m_mergeId; }
    // QUndoStack asks this only when both ids are equal and not -1, so the default id keeps
    // commands apart.
    bool mergeWith(const QUndoCommand*) override { return true; }

private:
    Counters& m_counters;
    int m_mergeId;
};

// A document that reports its changes.
class Document : public Undoable {
public:
    Document()
        : manager(new StackManager(this))
    {
    }
    void change(QUndoCommand* cmd, PushOption opt) { emit stateChanged(cmd, opt); }

    StackManager* manager;
};

TEST(StackManager, OwnsAStackOfNinetyNineCommands)
{
    Document doc;
    QUndoStack* stack = doc.manager->undoStack();
    EXPECT_EQ(stack->parent(), &doc);
    EXPECT_EQ(doc.manager->parent(), &doc);
    EXPECT_EQ(stack->undoLimit(), 99);

    Counters counters;
    for (int i = 1; i <= 100; ++i)
        doc.change(new CountingCommand(QStringLiteral("cmd %1").arg(i), counters), PUSH);
    EXPECT_EQ(stack->count(), 99);
    EXPECT_EQ(stack->text(0), QStringLiteral("cmd 2")) << "the oldest command was dropped";
    EXPECT_EQ(counters.redone, 100);
    // Pushing calls redo once per command, hence 100, and the one command beyond the limit of 99
    // is deleted.
    EXPECT_EQ(counters.deleted, 1);
}

TEST(StackManager, PushOptions)
{
    Document doc;
    QUndoStack* stack = doc.manager->undoStack();
    Counters counters;

    doc.change(new CountingCommand(QStringLiteral("skip"), counters), NO_PUSH);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(counters.redone, 0) << "not applied through the stack";
    // The signal hands over ownership: a command that is not pushed is deleted by the receiver.
    EXPECT_EQ(counters.deleted, 1);

    doc.change(new CountingCommand(QStringLiteral("uber"), counters, 1), PUSH_MERGEABLE);
    doc.change(new CountingCommand(QStringLiteral("uber"), counters, 1), PUSH_MERGEABLE);
    EXPECT_EQ(stack->count(), 1) << "the command chose to merge";
    doc.change(new CountingCommand(QStringLiteral("crop"), counters), PUSH);
    EXPECT_EQ(stack->count(), 2);
}

TEST(StackManager, CommandsFromAnotherThreadArriveQueued)
{
    Document doc;
    Counters counters;
    QThread* worker = QThread::create([&] {
        doc.change(new CountingCommand(QStringLiteral("sync"), counters), PUSH);
    });
    worker->start();
    worker->wait();
    delete worker;
    // The emission is over, but the manager lives in the main thread, so the call waits in that
    // thread's event queue until processEvents delivers it.
    EXPECT_EQ(doc.manager->undoStack()->count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc.manager->undoStack()->count(), 1);
    EXPECT_EQ(counters.redone, 1);
}

} // namespace
