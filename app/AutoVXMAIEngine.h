#pragma once
// Owner of one AI engine of the standalone program: opens the AI engine
// library, creates the engine for a model file and, when destroyed,
// releases the engine and then closes the library.
//
// The library is opened only by absolute path: a bare file name (the
// default "libVXMAIEngine.so" or the one given) is taken from
// Environment::binDirectory(), never through the loader's search path.

class IVXMAIEngine;

class AutoVXMAIEngine {
public:
    // modelPath: the model file (UTF-8). load: false logs that loading was
    // not asked for and opens nothing. libraryName: null for the default;
    // a relative name is taken in the bin folder. Failures leave m_engine
    // null and are logged.
    AutoVXMAIEngine(const char* modelPath, bool load, const char* libraryName = nullptr);
    // Releases the engine through IVXMAIEngine::release(), then closes the
    // library.
    ~AutoVXMAIEngine();

    AutoVXMAIEngine(const AutoVXMAIEngine&) = delete;
    AutoVXMAIEngine& operator=(const AutoVXMAIEngine&) = delete;

    // The engine for the model; null when none could be made. Valid while
    // this object lives.
    IVXMAIEngine* m_engine = nullptr;
    // The open library; null when it could not be opened or was not asked
    // for.
    void* m_libraryHandle = nullptr;
};
