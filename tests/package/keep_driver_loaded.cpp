// Preloaded into the editor by the wayland-smoke test. Keeps the graphics driver that Qt's EGL
// client-buffer integration loads in memory until the process ends: dlclose() on an EGL vendor
// library (libEGL_mesa.so.0, ...) or a DRI driver (swrast_dri.so, ...) does nothing; any other
// library is closed as usual.
//
// Such a driver keeps some allocations in its own globals for the life of the process and is
// unloaded when EGL shuts down at exit, before LeakSanitizer looks. With its globals gone, that
// memory would be reported as leaked from an address that no module owns any more, so that no
// suppression by library name could match it. Kept loaded, the memory stays reachable as it is
// from any loaded library, and a real leak in the driver still comes with a stack that names it.

#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace {

bool isGraphicsDriver(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.starts_with("libEGL_") || name.ends_with("_dri.so");
}

}  // namespace

extern "C" int dlclose(void* handle) {
    link_map* library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) == 0 && library != nullptr &&
        library->l_name != nullptr && isGraphicsDriver(library->l_name)) {
        return 0;
    }
    static const auto next = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
