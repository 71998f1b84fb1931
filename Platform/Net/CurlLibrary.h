#pragma once

#include <curl/curl.h>

#include <string>

namespace plat {

/// libcurl, loaded when the network thread first needs it rather than by the program loader.
/// libcurl brings two dozen libraries of its own (TLS, Kerberos, LDAP, SSH, IDN ...); loaded
/// before `main` they would hold up every launch, loaded by the network thread they load while
/// the main thread draws its first frame. Only the functions the transport calls are here.
///
/// Private to the network library (its header includes curl's). Thread-safe.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags);
    CURLM* (*multiInit)();
    CURLMcode (*multiCleanup)(CURLM*);
    CURLMcode (*multiWakeup)(CURLM*);
    CURLMcode (*multiPerform)(CURLM*, int* runningHandles);
    CURLMcode (*multiTimeout)(CURLM*, long* milliseconds);
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd extraFds[], unsigned extraCount, int timeoutMs, int* numberOfFds);
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMsg* (*multiInfoRead)(CURLM*, int* messagesInQueue);
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);

    /// The library, loaded and globally initialised on the first call (which takes a few tens of
    /// milliseconds); none, with `error` filled, when it cannot be loaded. It stays loaded.
    static const CurlLibrary* load(std::string* error = nullptr);
};

}
