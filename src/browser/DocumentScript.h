#pragma once

#include <QJsonArray>
#include <QJsonDocument>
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

// `value` written as a script's literal: a string for a QString, an array for a QStringList.
inline QString JsLiteral(const QJsonValue& value) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}
inline QString JsStringLiteral(const QString& text) {
    return JsLiteral(text);
}

} // namespace browser
