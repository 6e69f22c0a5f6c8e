#pragma once
// The undo command of an UndoState document: it holds the state before and
// after one change and hands either back to the document.
//
// The document applies the new state itself before the command is pushed,
// so the first redo (run by QUndoStack::push) does nothing. Commands with
// the same text share an id; a mergeable command absorbs the next one of
// the same text when that one comes at most kMergeWindowMs after it (its
// time stamp then moves on, so a run of quick changes stays one command).

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QUndoCommand>
#include <QtEndian>

#include "UndoState.h"

template <typename State>
class BaseCommand : public QUndoCommand {
public:
    static const qint64 kMergeWindowMs = 700;

    BaseCommand(const QString& cmdId, PushOption opt, UndoState<State>* target, QSharedPointer<State> newState,
        QSharedPointer<State> oldState, qint64 timeStamp = QDateTime::currentMSecsSinceEpoch())
        : m_cmdId(cmdId)
        , m_opt(opt)
        , m_timeStamp(timeStamp)
        , m_target(target)
        , m_newState(std::move(newState))
        , m_oldState(std::move(oldState))
    {
    }

    ~BaseCommand() override = default;

    void undo() override { m_target->setState(m_oldState, QString(), NO_PUSH); }

    void redo() override
    {
        if (m_firstRedoPending) {
            m_firstRedoPending = false;
            return;
        }
        m_target->setState(m_newState, QString(), NO_PUSH);
    }

    // The first four bytes of MD5(UTF-8 text), big-endian.
    int id() const override { return idOf(m_cmdId); }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = dynamic_cast<const BaseCommand<State>*>(other);
        if (!next || m_opt == PUSH || next->m_opt == PUSH)
            return false;
        if (next->m_timeStamp - m_timeStamp > kMergeWindowMs)
            return false;
        m_timeStamp = next->m_timeStamp;
        m_newState = next->m_newState;
        return true;
    }

    static int idOf(const QString& text)
    {
        const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
        return qFromBigEndian<qint32>(digest.constData());
    }

    QString cmdId() const { return m_cmdId; }
    qint64 timeStamp() const { return m_timeStamp; }
    QSharedPointer<State> newState() const { return m_newState; }
    QSharedPointer<State> oldState() const { return m_oldState; }

private:
    QString m_cmdId;
    bool m_firstRedoPending = true;
    PushOption m_opt;
    qint64 m_timeStamp;
    UndoState<State>* m_target;
    QSharedPointer<State> m_newState;
    QSharedPointer<State> m_oldState;
};
