// The demo program: one main window over the sample data.

#include "Application.h"
#include "BuiltInDrivers.h"
#include "Exception.h"
#include "Main.h"
#include "QueryEditor.h"

using namespace orvoquery;

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    RegisterBuiltInDrivers();
    InstallQueryEditor();
    application.SetTitle(QStringLiteral("Orvo Query Component Demo"));
    std::unique_ptr<TFormMain> main;
    try {
        main = std::make_unique<TFormMain>();
    } catch (const Exception& e) {
        // The stored query could not be opened: say why, and end.
        application.ShowException(e.Message());
        return 1;
    }
    main->show();
    return application.Run();
}
