// The analytics store opening a database file: the input is copied into a
// temporary folder, opened, read, written once and closed (which compacts
// it).
#include "FuzzSupport.h"
#include "persist.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::None);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QTemporaryDir dir;
        if (!dir.isValid())
            std::abort();
        const std::string path = dir.filePath("analytics.db").toStdString();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
            if (!out)
                std::abort();
        }
        Persister store(path);
        store.countEvents();
        store.getEvents();
        store.getClientId();
        store.storeEvent("{\"event\":\"fuzz\"}", "fuzz-session");
        store.removeSession("fuzz-session");
        store.setClientId("fuzz-client");
    }
    fuzz::expectNothingWritten();
    return 0;
}
