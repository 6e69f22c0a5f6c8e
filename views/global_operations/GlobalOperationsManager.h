#pragma once
// A stack of modal operations of the window. Accept and cancel go to the
// operation on top; pushing suspends the old top, removing the top resumes
// the one below. Operations are owned by their tools, which remove them
// themselves; callbacks may change the stack. GUI thread only.

#include <QList>
#include <QObject>
#include <functional>

class GlobalOperationsManager : public QObject {
public:
    // An unset callback does nothing.
    struct GlobalOperation {
        std::function<void()> accept;
        std::function<void()> cancel;
        std::function<void()> suspend;
        std::function<void()> resume;
    };

    explicit GlobalOperationsManager(QObject* parent = nullptr);
    ~GlobalOperationsManager() override;

    void addOperation(GlobalOperation* operation);
    void removeOperation(GlobalOperation* operation);
    void accept();
    void cancel();

    QList<GlobalOperation*> operations() const { return m_operations; }

private:
    QList<GlobalOperation*> m_operations;
};
