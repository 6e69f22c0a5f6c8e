// Test programs of the standalone program's pieces link this file, which
// makes one offscreen VXMApplication for the whole run; the runtime
// folder is the test home's.

#include <gtest/gtest.h>

#include "VXMApplication.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "app-test";
        static char* argv[] = { name, nullptr };
        m_app = new VXMApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    VXMApplication* m_app = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
