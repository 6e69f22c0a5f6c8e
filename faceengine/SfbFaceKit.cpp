#include "SfbFaceKit.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <string>

namespace {

const LfKit kNoKit = {};
std::atomic<const LfKit*> installed{ nullptr };

// The folder of the file that holds this code: the program itself (when the
// engine is linked into it) or the shared library that carries it. The name
// the loader keeps for the program is argv[0], which may be relative or a
// bare name found through PATH, so the program is found by /proc/self/exe
// and every other file by its real path.
std::string moduleFolder()
{
    struct Search {
        uintptr_t address;
        bool found;
        bool program;
        std::string name;
    } search{ reinterpret_cast<uintptr_t>(&SfbFaceKit), false, false, {} };
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD)
                    continue;
                const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                if (s->address >= start && s->address - start < ph.p_memsz) {
                    s->found = true;
                    s->program = !info->dlpi_name || !info->dlpi_name[0];
                    s->name = info->dlpi_name ? info->dlpi_name : "";
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (!search.found) {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&SfbFaceKit), &info) || !info.dli_fname)
            return {};
        search.name = info.dli_fname;
    }
    std::unique_ptr<char, void (*)(void*)> real(
        realpath(search.program ? "/proc/self/exe" : search.name.c_str(), nullptr), std::free);
    if (!real)
        return {};
    const std::string path = real.get();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path[0] != '/')
        return {};
    return path.substr(0, slash + 1);
}

const LfKit* libraryKit()
{
    static const LfKit* kit = [] {
        const std::string folder = moduleFolder();
        if (folder.empty())
            return &kNoKit;
        void* library = dlopen((folder + "libLibFace.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return &kNoKit;
        auto get = reinterpret_cast<LfGetKitFn>(dlsym(library, LF_KIT_ENTRY));
        const LfKit* table = get ? get() : nullptr;
        return table ? table : &kNoKit;
    }();
    return kit;
}

} // namespace

const LfKit* SfbFaceKit()
{
    const LfKit* kit = installed.load();
    return kit ? kit : libraryKit();
}

void SfbSetFaceKit(const LfKit* kit)
{
    installed.store(kit);
}
