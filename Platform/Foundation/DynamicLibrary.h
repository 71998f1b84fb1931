#pragma once

#include <dlfcn.h>

#include <string>

namespace plat {

/// A system library loaded by its name at run time and kept for the rest of the process, and the
/// functions looked up in it: for a library only some runs need (the network's, the window's),
/// which the dynamic loader would otherwise map and relocate before `main` in every run.
class DynamicLibrary {
public:
    /// Loads `soname`; `failure()` says why when it could not be.
    explicit DynamicLibrary(const char* soname);

    /// Points `function` at the library's `symbol`: false, the first reason kept, when the library
    /// is not loaded or has no such symbol.
    template <class Function>
    bool bind(Function& function, const char* symbol)
    {
        function = m_handle ? reinterpret_cast<Function>(::dlsym(m_handle, symbol)) : nullptr;
        if (!function && m_failure.empty())
            m_failure = std::string("it has no ") + symbol;
        return function != nullptr;
    }

    /// Why loading, or the first binding that failed, went wrong; empty while everything worked.
    const std::string& failure() const { return m_failure; }

private:
    void* m_handle { nullptr };
    std::string m_failure;
};

}
