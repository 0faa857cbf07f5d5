#pragma once

#include "EventWait.h"

#include <QVariant>
#include <QWebEnginePage>
#include <memory>
#include <optional>

// The value of `script` in the top-level document of `page`, in the page's own world; nothing
// when no answer comes within `ms`. An answer that comes later, or never (the page went), is
// dropped safely.
inline std::optional<QVariant> PageValue(QWebEnginePage* page, const QString& script,
                                         int ms = 10000) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    const bool answered = RunUntil([&] { return answer->has_value(); }, ms);
    return answered ? *answer : std::nullopt;
}
