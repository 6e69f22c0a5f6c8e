#include "SfbFaceKit.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace {

const LfKit kNoKit = {};
std::atomic<const LfKit*> installed{ nullptr };

std::string moduleFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&SfbFaceKit), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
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
