#pragma once
// What Environment needs of the scene-detection engine holder. The holder
// itself (model discovery, the AI library) derives from this class and
// keeps its two engines in the members below, which Environment reads.

class IVXMAIEngine;

class SDEngineHolderBase {
public:
    SDEngineHolderBase() = default;
    SDEngineHolderBase(const SDEngineHolderBase&) = delete;
    SDEngineHolderBase& operator=(const SDEngineHolderBase&) = delete;
    virtual ~SDEngineHolderBase() = default;

    // Activates the model of the uid (0 stands for the built-in model);
    // returns the uid active afterwards, or -1 when no engine is active.
    virtual int loadSDEngine(int uid) = 0;
    // Whether a model file is known for the uid.
    virtual bool hasModelForSDuid(int uid) = 0;

    IVXMAIEngine* m_sdEngine = nullptr; // active scene-detection engine; owned by the holder
    IVXMAIEngine* m_skintoneEngine = nullptr; // skin-tone engine of the active uid; owned by the holder
};
