/*
 * Loads a shared library by soname on construction and looks up symbols in it; error_ keeps the
 * text of the latest failure to load it or to find a symbol.
 */
#include "helmkit/runtime_library.h"

#include <dlfcn.h>

namespace helmkit {

RuntimeLibrary::RuntimeLibrary(const char* soname)
    : soname_(soname)
    , handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : soname_ + ": cannot be loaded";
    }
}

void* RuntimeLibrary::symbol(const char* name)
{
    void* found = handle_ ? ::dlsym(handle_, name) : nullptr;
    if (!found && handle_)
        error_ = std::string(name) + " missing from " + soname_;
    return found;
}

} // namespace helmkit
