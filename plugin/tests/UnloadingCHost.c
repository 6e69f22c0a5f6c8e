/* A host without Qt that loads the plug-in library, calls each of its six
 * entry functions, unloads it, logs a line and exits. Exit status 0 when
 * every step ran; a crash on the way is the fault this host looks for.
 * argv[1]: the library file. Runs offscreen (QT_QPA_PLATFORM=offscreen). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The parameter stack as the library reads it; the layers, masks and crop
 * are zeroed blocks larger than the records. */
struct Stack {
    int32_t count;
    void* params;
    void* masks;
    void* crop;
    void* faces;
    int32_t faceCount;
};

typedef int (*DoUIFn)(const char*, void*, void*, int, void*, struct Stack*, void*, void*, void*, void*, void*,
    void*, char*);
typedef int (*CalcFn)(const char*, void*, void*, void*, struct Stack*, void*, void*, void*, const char*);
typedef int (*AboutFn)(const char*, void*, void*, const char*);
typedef void (*StartFn)(const char*, const char*, const char*);
/* The two functions that return a QString: on x86-64 the caller passes the
 * place of the result first, and Qt's string is one pointer to its data. */
typedef void (*TextFn)(void** result, const char*);
typedef void (*PathFn)(void** result);

/* Qt allocates a string's data with malloc; a shared empty string has a
 * negative reference count and is not freed. */
static void freeText(void* data)
{
    if (data && *(int*)data > 0)
        free(data);
}

static void* symbol(void* library, const char* name)
{
    void* found = dlsym(library, name);
    if (!found)
        fprintf(stderr, "missing entry function %s\n", name);
    return found;
}

int main(int argc, char** argv)
{
    const char* product = "Lumvane Photo";
    if (argc < 2)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "cannot load: %s\n", dlerror());
        return 2;
    }
    DoUIFn doUI = (DoUIFn)symbol(library, "DoUI");
    CalcFn calc = (CalcFn)symbol(library, "CalcAutoSDParameters");
    AboutFn about = (AboutFn)symbol(library, "DoAbout");
    TextFn configure = (TextFn)symbol(library, "_Z12configureAppPKc");
    StartFn start = (StartFn)symbol(library, "_Z20startQApplicationWinPKcS0_S0_");
    PathFn pluginsPath = (PathFn)symbol(library, "_Z24addQtPluginsPathOrbelinev");
    if (!doUI || !calc || !about || !configure || !start || !pluginsPath)
        return 2;

    void* text = NULL;
    configure(&text, product);
    freeText(text);
    text = NULL;
    pluginsPath(&text);
    freeText(text);

    char folder[4096];
    snprintf(folder, sizeof folder, "%s", argv[1]);
    char* slash = strrchr(folder, '/');
    if (slash)
        *slash = '\0';
    start(NULL, folder, product);

    struct Stack stack;
    memset(&stack, 0, sizeof stack);
    stack.count = 1;
    stack.params = calloc(1, 1 << 20);
    stack.masks = calloc(1, 1 << 16);
    stack.crop = calloc(1, 1 << 12);
    /* Zeroed layers ask for no scene preset and no automatic value, so the
     * engine host object is never used: any non-null address will do. */
    int hostObject = 0;
    const int found = calc(product, NULL, NULL, &hostObject, &stack, NULL, NULL, NULL, "");
    char buffer[255] = { 0 };
    const int shown = doUI(product, NULL, NULL, 0, NULL, &stack, NULL, NULL, NULL, NULL, NULL, NULL, buffer);
    /* Without a display the about box is refused at once. */
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const int aboutShown = about(product, NULL, NULL, "1.0");
    fprintf(stderr, "calls: scene %d, editor %d, about %d\n", found, shown, aboutShown);

    if (dlclose(library) != 0) {
        fprintf(stderr, "cannot unload: %s\n", dlerror());
        return 3;
    }
    /* The library stays resident (it registers types with Qt): unloading
     * leaves it in place, and loading it again gives the same copy, which
     * still answers. */
    void* still = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
    fprintf(stderr, "library %s\n", still ? "still loaded" : "unloaded");
    if (still)
        dlclose(still);
    void* again = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!again) {
        fprintf(stderr, "cannot load again: %s\n", dlerror());
        return 4;
    }
    CalcFn calcAgain = (CalcFn)symbol(again, "CalcAutoSDParameters");
    const int foundAgain = calcAgain ? calcAgain(product, NULL, NULL, &hostObject, &stack, NULL, NULL, NULL, "") : 0;
    fprintf(stderr, "calls after loading again: scene %d\n", foundAgain);
    dlclose(again);
    if (foundAgain != 1)
        return 5;
    fprintf(stderr, "host warning after unload\n");
    free(stack.params);
    free(stack.masks);
    free(stack.crop);
    return 0;
}
