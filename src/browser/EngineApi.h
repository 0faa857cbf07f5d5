#pragma once

#include "PagePermissions.h"

#include <functional>

class QUrl;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

// The few things the program asks of the engine whose interface changed with Qt 6.8 (page
// permissions, the end of emptying the cache, a download's page). CMake builds the one file that
// fits the Qt in use: EngineApiQt68.cpp or EngineApiQt64.cpp.
namespace browser {

// Hands every permission request of `page` to `decide` with the asking document's origin and
// a function that answers it (true: granted), which may be called later, once; a request whose
// page has gone by then takes no answer.
using PermissionAnswerer = std::function<void(bool granted)>;
void AnswerPermissions(QWebEnginePage* page,
                       std::function<void(PageFeature, const QUrl&, PermissionAnswerer)> decide);

// Readies a new profile for the calls below: it keeps none of the permission answers, so each
// page asks afresh, as it did before any answer.
void PrepareProfile(QWebEngineProfile* profile);

// Takes back what the engine was told to grant the sites of `profile`'s pages in this session
// (notifications, the location), which it would otherwise keep until the program ends: their
// pages ask again.
void ForgetGrants(QWebEngineProfile* profile);

// Empties the profile's HTTP cache, its cookies kept; returns once the engine has done so where it
// says when (from Qt 6.8), at most `longestMs` later, taking no user input meanwhile.
void ClearHttpCache(QWebEngineProfile* profile, int longestMs);

// The page that started `download`, while the profile hands the download over; nothing where
// that page is gone (a popup that closed itself before its download answered) or none started it.
QWebEnginePage* PageOfDownload(QWebEngineDownloadRequest* download);

} // namespace browser
