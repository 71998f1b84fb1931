#include "Platform/Foundation/DynamicLibrary.h"

namespace plat {

DynamicLibrary::DynamicLibrary(const char* soname)
    // Never closed: the library's functions and threads may be in use until the process ends.
    : m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle) {
        const char* message = ::dlerror();
        m_failure = message ? message : "unknown error";
    }
}

}
