#include "ProcessSetup.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

int main(int argc, char** argv) {
    RaiseDescriptorLimit();
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    StartupOptions options = ProgramOptions();
    // The launcher's picture decodes while its widgets are built.
    options.launcher.surface = PrepareLauncherSurface();
    return RunApplication(app, std::move(options));
}
