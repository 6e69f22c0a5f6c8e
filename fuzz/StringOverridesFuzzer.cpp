// The string-override file: "key"="value"; lines that replace texts and
// the addresses of the product's web pages.
#include "Environment.h"
#include "FuzzSupport.h"

#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    Environment::setProductId("Lumvane Photo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "overrides.txt");
    Environment::setConfigFile(QString::fromStdString(path));
    Environment::configString(QStringLiteral("A"));
    Environment::userManualUrl();
    Environment::supportUrl();
    Environment::communityUrl();
    fuzz::expectNothingWritten();
    return 0;
}
