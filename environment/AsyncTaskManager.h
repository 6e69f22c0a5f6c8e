#pragma once
// Keeps the cancellation tokens of started pool tasks under text ids, so
// that a task can be stopped by id. Entries stay until stopTask removes
// them. Use from one thread.

#include "Executor.h"

#include <QFuture>
#include <QHash>
#include <QPair>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>

template <typename T>
class AsyncTaskManager {
public:
    // Starts the function on the global pool; returns its future and its
    // id (a braced UUID text).
    QPair<QFuture<T>, QString> startTask(int priority, std::function<T()> function)
    {
        const QString id = QUuid::createUuid().toString();
        CancellationToken token;
        QFuture<T> future = Executor::run<T>(priority, token, std::move(function));
        m_tokens.insert(id, token);
        return qMakePair(future, id);
    }

    // Sets the task's token and forgets the id; false for an unknown id.
    // A task that has started runs to its end.
    bool stopTask(const QString& id)
    {
        const auto it = m_tokens.find(id);
        if (it == m_tokens.end())
            return false;
        it.value().cancel();
        m_tokens.erase(it);
        return true;
    }

private:
    QHash<QString, CancellationToken> m_tokens;
};
