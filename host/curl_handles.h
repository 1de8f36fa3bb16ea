#pragma once

#include <curl/curl.h>

#include <memory>

// Owners for libcurl handles, and libcurl's one start-up, shared by every part that downloads.
namespace mirl {

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// Initialises libcurl once for the whole process, whichever thread asks first; false when it
// could not be initialised. libcurl stays initialised until the process ends.
bool curl_ready();

}  // namespace mirl
