#pragma once
// Small combinators over QFuture, shared by every area that chains work on
// the thread pool with steps on the GUI thread.
//
// - Deferred<T>: a future completed by hand: complete (with a value for a
//   non-void T), cancel, or follow another future (complete(QFuture<T>)).
//   Only the first outcome counts; any thread may complete or cancel.
// - observe(future).subscribe(context, onCompleted[, onCanceled]): runs
//   onCompleted on the context object's thread, from its event loop, once
//   the future has finished normally (never synchronously inside
//   subscribe). onCompleted takes the future's result (nothing for void)
//   and returns nothing, a value or a QFuture; the returned Observable
//   finishes after it, with that value, or when that future finishes. A
//   cancelled future skips onCompleted, runs onCanceled (when given) and
//   cancels the returned Observable. When the context object is destroyed
//   before the step ran, the step is dropped and the returned Observable
//   is cancelled.
// - allSettled(futures, context): finishes once every input has finished or
//   been cancelled; it is cancelled itself when any input was cancelled.
// - finished() / canceled(): futures that have already ended.
//
// A default-constructed QFuture<void> counts as cancelled (Qt's own rule);
// use finished() for "nothing to wait for".

#include <QCoreApplication>
#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace AsyncFuture {

namespace detail {

// Calls step(future) on context's thread from its event loop once the
// future has ended (finished or cancelled). onDropped runs instead when the
// context goes first.
template <typename T>
void whenEnded(const QFuture<T>& future, QObject* context, std::function<void(QFuture<T>)> step,
    std::function<void()> onDropped)
{
    auto install = [future, context, step, onDropped]() {
        auto* watcher = new QFutureWatcher<T>(context);
        auto fired = std::make_shared<bool>(false);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, step, fired]() {
            if (*fired)
                return;
            *fired = true;
            const QFuture<T> ended = watcher->future();
            watcher->deleteLater();
            step(ended);
        });
        QObject::connect(watcher, &QObject::destroyed, [fired, onDropped]() {
            if (!*fired && onDropped)
                onDropped();
        });
        watcher->setFuture(future);
    };
    if (!context) {
        if (onDropped)
            onDropped();
        return;
    }
    if (QThread::currentThread() == context->thread()) {
        install();
        return;
    }
    // Watchers are made on the context's thread; a context destroyed before
    // that drops the step.
    QPointer<QObject> guard(context);
    auto* carrier = new QObject;
    carrier->moveToThread(context->thread());
    QMetaObject::invokeMethod(
        carrier,
        [carrier, guard, install, onDropped]() {
            carrier->deleteLater();
            if (guard)
                install();
            else if (onDropped)
                onDropped();
        },
        Qt::QueuedConnection);
}

inline QObject* defaultContext()
{
    return QCoreApplication::instance();
}

} // namespace detail

template <typename T>
class Deferred;

template <typename T>
class DeferredBase {
public:
    DeferredBase()
        : m_d(std::make_shared<QFutureInterface<T>>())
    {
        m_d->reportStarted();
    }

    QFuture<T> future() const { return m_d->future(); }

    void cancel()
    {
        if (m_d->isFinished())
            return;
        m_d->reportCanceled();
        m_d->reportFinished();
    }

protected:
    std::shared_ptr<QFutureInterface<T>> m_d;
};

template <typename T>
class Deferred : public DeferredBase<T> {
public:
    void complete(const T& value)
    {
        if (this->m_d->isFinished())
            return;
        this->m_d->reportResult(value);
        this->m_d->reportFinished();
    }
    // Ends as other ends: with its first result, or cancelled (also when it
    // finished without a result). Watched on context's thread.
    void complete(QFuture<T> other, QObject* context = detail::defaultContext())
    {
        Deferred<T> self = *this;
        detail::whenEnded<T>(
            other, context,
            [self](QFuture<T> ended) mutable {
                if (ended.isCanceled() || ended.resultCount() < 1)
                    self.cancel();
                else
                    self.complete(ended.result());
            },
            [self]() mutable { self.cancel(); });
    }
};

template <>
class Deferred<void> : public DeferredBase<void> {
public:
    void complete()
    {
        if (m_d->isFinished())
            return;
        m_d->reportFinished();
    }
    template <typename U>
    void complete(QFuture<U> other, QObject* context = detail::defaultContext())
    {
        Deferred<void> self = *this;
        detail::whenEnded<U>(
            other, context,
            [self](QFuture<U> ended) mutable {
                if (ended.isCanceled())
                    self.cancel();
                else
                    self.complete();
            },
            [self]() mutable { self.cancel(); });
    }
};

template <typename T>
Deferred<T> deferred()
{
    return Deferred<T>();
}

// A future that has already finished normally.
inline QFuture<void> finished()
{
    Deferred<void> d;
    d.complete();
    return d.future();
}

template <typename T>
QFuture<T> finished(const T& value)
{
    Deferred<T> d;
    d.complete(value);
    return d.future();
}

inline QFuture<void> canceled()
{
    Deferred<void> d;
    d.cancel();
    return d.future();
}

template <typename T>
class Observable;

namespace detail {

template <typename R>
struct StepResult {
    using type = R;
    static constexpr bool isFuture = false;
};

template <typename U>
struct StepResult<QFuture<U>> {
    using type = U;
    static constexpr bool isFuture = true;
};

template <typename T, typename F>
struct Invoke {
    using result = std::invoke_result_t<F&, const T&>;
    static result call(F& f, const QFuture<T>& future) { return f(future.result()); }
    static bool hasValue(const QFuture<T>& future) { return future.resultCount() > 0; }
};

template <typename F>
struct Invoke<void, F> {
    using result = std::invoke_result_t<F&>;
    static result call(F& f, const QFuture<void>&) { return f(); }
    static bool hasValue(const QFuture<void>&) { return true; }
};

} // namespace detail

template <typename T>
class Observable {
public:
    Observable()
        : m_future(canceled())
    {
    }
    Observable(QFuture<T> future)
        : m_future(std::move(future))
    {
    }

    QFuture<T> future() const { return m_future; }
    operator QFuture<T>() const { return m_future; }

    template <typename F>
    auto subscribe(QObject* context, F onCompleted)
    {
        return subscribe(context, std::move(onCompleted), [] {});
    }

    template <typename F, typename C>
    auto subscribe(QObject* context, F onCompleted, C onCanceled)
    {
        using Raw = typename detail::Invoke<T, F>::result;
        using Step = detail::StepResult<std::decay_t<Raw>>;
        using R = typename Step::type;

        Deferred<R> result;
        auto completed = std::make_shared<F>(std::move(onCompleted));
        auto cancelled = std::make_shared<C>(std::move(onCanceled));
        QPointer<QObject> guard(context);
        detail::whenEnded<T>(
            m_future, context,
            [result, completed, cancelled, guard](QFuture<T> ended) mutable {
                if (ended.isCanceled() || !detail::Invoke<T, F>::hasValue(ended)) {
                    (*cancelled)();
                    result.cancel();
                    return;
                }
                if constexpr (std::is_void<Raw>::value) {
                    detail::Invoke<T, F>::call(*completed, ended);
                    result.complete();
                } else if constexpr (Step::isFuture) {
                    QFuture<R> next = detail::Invoke<T, F>::call(*completed, ended);
                    result.complete(next, guard ? guard.data() : detail::defaultContext());
                } else {
                    result.complete(detail::Invoke<T, F>::call(*completed, ended));
                }
            },
            [result]() mutable { result.cancel(); });
        return Observable<R>(result.future());
    }

private:
    QFuture<T> m_future;
};

template <typename T>
Observable<T> observe(QFuture<T> future)
{
    return Observable<T>(std::move(future));
}

// Finishes once every input has ended; cancelled when any input was.
// Inputs are watched on context's thread.
inline Observable<void> allSettled(const QList<QFuture<void>>& futures, QObject* context = detail::defaultContext())
{
    struct State {
        Deferred<void> result;
        int pending = 0;
        bool anyCancelled = false;
    };
    auto state = std::make_shared<State>();
    state->pending = futures.size();
    if (state->pending == 0) {
        state->result.complete();
        return Observable<void>(state->result.future());
    }
    const QFuture<void> out = state->result.future();
    for (const QFuture<void>& f : futures) {
        // Each ending is counted on the context's thread, so no lock.
        detail::whenEnded<void>(
            f, context,
            [state](QFuture<void> ended) {
                if (ended.isCanceled())
                    state->anyCancelled = true;
                if (--state->pending > 0)
                    return;
                if (state->anyCancelled)
                    state->result.cancel();
                else
                    state->result.complete();
            },
            [state]() { state->result.cancel(); });
    }
    return Observable<void>(out);
}

} // namespace AsyncFuture
