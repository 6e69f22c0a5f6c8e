/*
 * Passes the arguments on and returns the result as exit code.
 */
#include "ProgramEntry.h"

int main(int argc, char** argv)
{
    return programentry::run(argc, argv);
}
