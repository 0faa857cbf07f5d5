#pragma once

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;

// The few things the program asks of the engine whose interface changed with Qt 6.8 (page
// permissions, the end of emptying the cache). CMake builds the one file that fits the Qt in use:
// EngineApiQt68.cpp or EngineApiQt64.cpp.
namespace browser {

// What a page may ask for, as far as the program tells requests apart.
enum class PageFeature { PointerLock, Other };

// Answers every permission request of `page` at once: granted where `allow` says so, else denied.
void AnswerPermissions(QWebEnginePage* page, std::function<bool(PageFeature)> allow);

// Readies a new profile for the calls below: it keeps none of the permission answers, so each
// page asks afresh, as it did before any answer.
void PrepareProfile(QWebEngineProfile* profile);

// Empties the profile's HTTP cache, its cookies kept; returns once the engine has done so where it
// says when (from Qt 6.8), at most `longestMs` later, taking no user input meanwhile.
void ClearHttpCache(QWebEngineProfile* profile, int longestMs);

} // namespace browser
