// A library named like the AI engine library that lacks its creation
// function.
extern "C" __attribute__((visibility("default"))) int vxmaiengineNoEntry()
{
    return 0;
}
