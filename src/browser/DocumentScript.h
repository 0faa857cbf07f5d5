#pragma once

#include <QString>
#include <QWebEngineScript>

namespace browser {

// A script that runs in every new document as it is created, in script world `world`, in
// sub-frames too when `subFrames`.
inline QWebEngineScript DocumentScript(const QString& name, quint32 world, bool subFrames,
                                       const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(subFrames);
    script.setSourceCode(source);
    return script;
}

} // namespace browser
