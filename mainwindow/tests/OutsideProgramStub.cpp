// Stands for the app manager and the companion program in the window
// tests: appends its arguments, one a line, and then an empty line to the
// file that LUMVANE_STUB_LOG names, and exits.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* path = std::getenv("LUMVANE_STUB_LOG");
    if (!path)
        return 2;
    std::FILE* log = std::fopen(path, "a");
    if (!log)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(log, "%s\n", argv[i]);
    std::fprintf(log, "\n");
    std::fclose(log);
    return 0;
}
