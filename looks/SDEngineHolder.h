#pragma once
// Owner of the scene-detection networks of the standalone program: loads the
// AI engine library from the bin folder, finds the .pnn models in the presets,
// resources and extra folders, keeps the engine of the active model uid and
// its skin-tone companion, and switches both on request. Environment answers
// its AI-engine queries through the holder registered with it.

#include <QMap>
#include <QString>

#include "SDEngineHolderBase.h"

class SDEngineHolder : public SDEngineHolderBase {
public:
    SDEngineHolder(bool enabled, const QString& extraModelDir);
    // Unregisters itself from Environment (under the reload lock), then
    // releases both engines and closes the library.
    ~SDEngineHolder() override;

    int loadSDEngine(int uid) override;
    bool hasModelForSDuid(int uid) override;

    static QString defaultSdModelPath();

    static const int kBuiltinModelUid = 20211221;

    int currentModelUid() const { return m_currentModelUid; }
    QMap<int, QString> modelPaths() const { return m_modelPaths; }

private:
    void loadSDEngineSkintone(int uid);
    IVXMAIEngine* createEngine(const QString& path) const;
    static void releaseEngine(IVXMAIEngine*& engine);

    void* m_library = nullptr;
    QMap<int, QString> m_modelPaths;
    int m_currentModelUid = -1;
    QString m_extraModelDir;
};
