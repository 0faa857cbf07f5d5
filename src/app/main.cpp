/*
 * Prints the answer to a command line that has one and exits; otherwise prepares the process and
 * browser engine, then runs the windows.
 */
#include "CommandLine.h"
#include "ProcessSetup.h"
#include "ProgramOptions.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"


int main(int argc, char** argv) {
    if (const std::optional<std::string> answer =
            CommandLineAnswer(argc, argv, browser::EngineVersion)) {
        PrintAnswer(*answer);
        return 0;
    }
    RaiseDescriptorLimit();
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    OpenProgramLog(browser::EngineVersion());
    // Needs `app` to exist: the options read the primary screen's work area from Qt.
    StartupOptions options = ProgramOptions();
    // The launcher's picture decodes while its widgets are built.
    options.launcher.surface = PrepareLauncherSurface();
    return RunApplication(app, std::move(options));
}
