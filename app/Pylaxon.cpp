#include "app/Pylaxon.h"

#include <exception>
#include <memory>

#include "platform_qt/Application.h"
#include "platform_qt/MessageService.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqViewerManager.h"
#include "sources/TojFileSetReader.h"
#include "sources/UserInterfaceComponent.h"
#include "localdb/uFileSetCatalogue.h"
#include "ui/browser/TPreselectFrame.h"
#include "ui/shell/TUserInterface.h"
#include "ui/toolwindows/TfmLocalizer.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"

namespace app {

using ui::TUserInterface;
using ui::UserInterface;

namespace {

// The application's standard display of an exception: its text in an error box.
void ShowException(const std::string& what) {
    platform::MessageBox(what, platform::Application::Title(), platform::MessageButtons::Ok,
                         platform::MessageIcon::Error);
}

}  // namespace

int RunPylaxon(int& argc, char** argv) {
    platform::Application application(argc, argv);
    // The image objects of the packages, drawn with the plain overlays; it
    // outlives the main form and so the viewer manager.
    viewer::TyxAvailableDicomObjectFactory images;
    std::unique_ptr<TUserInterface> form;
    try {
        platform::Application::SetTitle("  Pylaxon  ");
        // The short date format "dd/mm/yyyy" with '/' is the one every date
        // helper of this system formats and reads with; nothing to set here.
        // The browser's frame, tabs, loading form and dialog box for the source manager.
        sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
        // Folders and discs are read through their file sets.
        sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
        // The local database catalogues its series folders as file sets.
        sources::TojLocalDBCatalogue::SetCurrent(std::make_shared<sources::TojFileSetCatalogue>());
        // The tool windows, their adapters and the canvas host for the viewer manager.
        sources::UserInterfaceComponent::CurrentMaker() = [] {
            return std::make_unique<ui::TurPylaxonUserInterfaseComponent>();
        };
        // The images of the packages the viewer manager makes.
        sources::TeqViewerManager::SetImageMaker(&images);
        // The localizer component's window.
        sources::TeqViewerManager::SetLocalizerWindowMaker([] { return ui::TfmLocalizer::Create(); });
        form = std::make_unique<TUserInterface>();
        UserInterface = form.get();
        form->show();
        application.exec();
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    UserInterface = nullptr;
    sources::TeqViewerManager::SetImageMaker(nullptr);
    sources::TeqViewerManager::SetLocalizerWindowMaker(nullptr);
    sources::UserInterfaceComponent::CurrentMaker() = nullptr;
    sources::SourceManagerUILink::SetCurrent(nullptr);
    sources::TojDicomDirReader::SetCurrent(nullptr);
    sources::TojLocalDBCatalogue::SetCurrent(nullptr);
    return 0;
}

}  // namespace app
