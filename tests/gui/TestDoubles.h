#pragma once

#include "Forms.h"

#include <QList>
#include <QString>

// Stand-ins for the parts of the program that a window test does not build.

class RecordingApplication : public ApplicationObject {
public:
    void SetOnMessage(MessageFilter filter) override {
        onMessage = std::move(filter);
        ++installs;
    }
    void Destroying() override { destroying = true; }
    bool IsDestroying() const override { return destroying; }
    void EndProcess() override { ++endProcessCalls; }

    MessageFilter onMessage;
    int installs = 0;
    bool destroying = false;
    int endProcessCalls = 0;
};

class RecordingLauncherForm : public LauncherForm {
public:
    void LoadStartPage() override { loads.append(isVisible()); }
    QList<bool> loads; // one entry per call: whether the window was shown by then
};

class RecordingGameForm : public GameForm {
public:
    void StartGame(std::int32_t channelId, const std::u16string& url) override {
        starts.append({channelId, QString::fromStdU16String(url), isVisible()});
    }
    struct Start {
        std::int32_t channelId;
        QString url;
        bool visibleAtStart;
    };
    QList<Start> starts;
};
