#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

int main(int argc, char** argv) {
    browser::RegisterClientScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    return RunApplication(app, ProgramOptions());
}
