/*
 * Opens libcurl at run time and fills a table of function pointers from it, so that callers reach
 * curl through the table. The work happens on the first load call, and its outcome, success or
 * failure, is kept for the rest of the process.
 */
#include "Platform/Net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace plat {

namespace {

// The run-time name of the library the headers describe (Debian's libcurl4).
constexpr const char* CurlSoname = "libcurl.so.4";

// Looks up one symbol and stores it as the pointer type of the given field. A name is recorded
// only while none is, so the error reports a single function even if several are absent.
template<class Function>
bool resolveCurlFunction(void* handle, const char* name, Function& function, std::string& missing)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!function && missing.empty())
        missing = name;
    return function != nullptr;
}

struct LoadedCurl {
    CurlLibrary library {};
    bool loaded { false };
    std::string error;
};

LoadedCurl loadCurl()
{
    LoadedCurl result;
    // Immediate binding makes unresolved symbols fail here instead of in a later call, and local
    // scope keeps curl's symbols out of the lookups of libraries loaded afterwards.
    void* handle = ::dlopen(CurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, because dlerror clears its message when called and a second
        // call would return null.
        const char* reason = ::dlerror();
        result.error = std::string("cannot load ") + CurlSoname + (reason ? std::string(": ") + reason : std::string());
        return result;
    }
    auto& l = result.library;
    std::string missing;
    // Joined with & rather than &&, so a failed lookup doesn't skip the others.
    bool complete = resolveCurlFunction(handle, "curl_global_init", l.globalInit, missing)
        & resolveCurlFunction(handle, "curl_multi_init", l.multiInit, missing)
        & resolveCurlFunction(handle, "curl_multi_cleanup", l.multiCleanup, missing)
        & resolveCurlFunction(handle, "curl_multi_wakeup", l.multiWakeup, missing)
        & resolveCurlFunction(handle, "curl_multi_perform", l.multiPerform, missing)
        & resolveCurlFunction(handle, "curl_multi_timeout", l.multiTimeout, missing)
        & resolveCurlFunction(handle, "curl_multi_poll", l.multiPoll, missing)
        & resolveCurlFunction(handle, "curl_multi_add_handle", l.multiAddHandle, missing)
        & resolveCurlFunction(handle, "curl_multi_remove_handle", l.multiRemoveHandle, missing)
        & resolveCurlFunction(handle, "curl_multi_info_read", l.multiInfoRead, missing)
        & resolveCurlFunction(handle, "curl_easy_init", l.easyInit, missing)
        & resolveCurlFunction(handle, "curl_easy_setopt", l.easySetopt, missing)
        & resolveCurlFunction(handle, "curl_easy_getinfo", l.easyGetinfo, missing)
        & resolveCurlFunction(handle, "curl_easy_cleanup", l.easyCleanup, missing)
        & resolveCurlFunction(handle, "curl_easy_strerror", l.easyStrerror, missing)
        & resolveCurlFunction(handle, "curl_slist_append", l.slistAppend, missing)
        & resolveCurlFunction(handle, "curl_slist_free_all", l.slistFreeAll, missing);
    if (!complete) {
        // Kept open: a library that lacks a function is no use, but unloading it buys nothing.
        result.error = std::string(CurlSoname) + " has no " + missing;
        return result;
    }
    // Runs only with a complete table, and before the table is handed out, since curl needs its
    // global setup before other use.
    if (l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        result.error = std::string(CurlSoname) + " did not initialise";
        return result;
    }
    result.loaded = true;
    return result;
}

}

const CurlLibrary* CurlLibrary::load(std::string* error)
{
    // Never unloaded: transfers and their handles may outlive every owner at the process's end.
    static std::once_flag once;
    static LoadedCurl* curl = nullptr;
    // Callers arriving during the first load wait for it to end. A failure isn't retried: later
    // calls return null with the same error text.
    std::call_once(once, [] { curl = new LoadedCurl(loadCurl()); });
    if (!curl->loaded) {
        if (error)
            *error = curl->error;
        return nullptr;
    }
    return &curl->library;
}

}
